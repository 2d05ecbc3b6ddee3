#include "cli/CliText.h"

#include "core/Units.h"

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string MeltDensityNeeded() {
  return std::string(InfoOf(TFlowUnit::fuKgH).Option) + " needs --melt-density";
}
