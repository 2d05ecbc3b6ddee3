/*
 * Turns a case number into that case's inputs and design question. The number is split into one
 * digit per axis, and each digit picks a value from the axis's table, or computes it where the
 * table has none. CaseInputs and CaseQuestion split it alike, so both describe the same grid
 * point.
 */
#include "study/StudyAxes.h"

#include <cmath>

double TSweepAxis::Value(std::uint64_t i) const { return i < Table.size() ? Table[i] : Compute(i); }

void TSweepAxis::Tabulate() {
  constexpr std::uint64_t Largest = 1u << 20;
  Table.clear();
  if (Count > Largest)
    return;
  Table.reserve(Count);
  for (std::uint64_t i = 0; i < Count; ++i)
    Table.push_back(Compute(i));
}

double TSweepAxis::Compute(std::uint64_t i) const {
  if (i == 0)
    return From;
  if (i + 1 >= Count)
    return To;
  // Count is at least 3 here, so Count - 1 cannot be zero.
  if (ExactFrom && ExactTo)
    if (const std::optional<double> exact = NearestSweptValue(*ExactFrom, *ExactTo, Count, i))
      return *exact;
  return static_cast<double>(
      std::lerp(static_cast<long double>(From), static_cast<long double>(To),
                static_cast<long double>(i) / static_cast<long double>(Count - 1)));
}

std::uint64_t TStudy::CaseCount() const {
  std::uint64_t n = 1;
  for (const TSweepAxis &axis : Axes)
    n *= axis.Count;
  return n;
}

TInputData TStudy::CaseInputs(const TInputData &base, std::uint64_t i) const {
  TInputData in = base;
  // The last axis varies fastest.
  for (std::size_t a = Axes.size(); a-- > 0;) {
    const TSweepAxis &axis = Axes[a];
    if (axis.SweepsInput())
      in.*InputFields[static_cast<std::size_t>(axis.Field)].Member = axis.Value(i % axis.Count);
    // Runs for a measured-output axis too, or earlier axes would read wrong digits: with counts 3
    // and 4, case 7 gives 7 % 4 = 3, then 7 / 4 = 1.
    i /= axis.Count;
  }
  // Comes after the axes because PowerLawIndex may itself be swept.
  if (Melt)
    in.Viscosity = MeltViscosity(*Melt, in.PowerLawIndex);
  return in;
}

TDesignQuestion TStudy::CaseQuestion(std::uint64_t i) const {
  TDesignQuestion question = Question;
  for (std::size_t a = Axes.size(); a-- > 0;) {
    const TSweepAxis &axis = Axes[a];
    if (!axis.SweepsInput())
      question.MeasuredOutput = Units.FromFlow(axis.Value(i % axis.Count));
    i /= axis.Count;
  }
  return question;
}

bool TStudy::HasMeasuredOutput() const {
  if (Question.MeasuredOutput > 0)
    return true;
  for (const TSweepAxis &axis : Axes)
    if (!axis.SweepsInput())
      return true;
  return false;
}
