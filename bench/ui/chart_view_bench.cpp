// The chart's share of the way from a keystroke to the study window repainted: a new request
// on the default case (the model's curve, the layout with the window's font) and one paint of
// the view at 1x. Each part also on its own, to see where the time goes.
#include "core/InputData.h"
#include "ui/chart/ChartView.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <string>

namespace {

// The default case and the same with a faster screw: a keystroke changes the case, so the
// view never gets the request it already has.
TChartRequest DefaultRequest(bool faster) {
  TInputTexts texts;
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    texts[i] = std::string(InputFields[i].DefaultText);
  TChartRequest request;
  ReadInputs(texts, request.In, '.');
  if (faster)
    request.In.Rpm *= 1.01;
  return request;
}

void BM_SetRequestAndPaint(benchmark::State &state) {
  const TChartRequest requests[2] = {DefaultRequest(false), DefaultRequest(true)};
  TChartView view;
  view.resize(800, 580);
  QImage screen(view.size(), QImage::Format_RGB32);
  int i = 0;
  for (auto _ : state) {
    view.SetRequest(requests[i++ % 2]);
    view.render(&screen);
    benchmark::DoNotOptimize(screen.constBits());
  }
}
BENCHMARK(BM_SetRequestAndPaint)->Unit(benchmark::kMillisecond);

void BM_SetRequest(benchmark::State &state) {
  const TChartRequest requests[2] = {DefaultRequest(false), DefaultRequest(true)};
  TChartView view;
  int i = 0;
  for (auto _ : state)
    view.SetRequest(requests[i++ % 2]);
}
BENCHMARK(BM_SetRequest)->Unit(benchmark::kMillisecond);

void BM_Paint(benchmark::State &state) {
  TChartView view;
  view.resize(800, 580);
  view.SetRequest(DefaultRequest(false));
  QImage screen(view.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    view.render(&screen);
    benchmark::DoNotOptimize(screen.constBits());
  }
}
BENCHMARK(BM_Paint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
