// STUB
#include "FormatFixed.h"
std::string FormatFixed(double, int, int) { return "0"; }
