// The benchmarks' main: a Qt application object (the SQL drivers are plugins) around
// Google Benchmark's runner.
#include "bench_support.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    lanxu::bench::runExitWork();
    benchmark::Shutdown();
    return 0;
}
