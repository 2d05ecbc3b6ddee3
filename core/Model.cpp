// STUB
#include "Model.h"
void CalcGeometry(const TInputData &, TCalcResults &) {}
void CalcDragFlow(const TInputData &, TCalcResults &) {}
void CalcPumpZone(const TInputData &, TCalcResults &) {}
void CalcOptimumPumpZone(const TInputData &, TCalcResults &) {}
