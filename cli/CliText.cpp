/*
 * Takes the unit's name from the unit table, so the message spells it as the option does.
 */
#include "cli/CliText.h"

#include "core/Units.h"

std::string MeltDensityNeeded() {
  return std::string(InfoOf(TFlowUnit::fuKgH).Option) + " needs --melt-density";
}
