// Reading and writing "Default.ini": the keys a login reads and writes, on a small file and on
// one grown to 99 MB (an installation whose file collected junk over the years).
#include "base/program_folder.h"
#include "base/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

namespace st = lanxu::settings;

// Dates the file 'secondsAgo' back: a file written before the program started.
void dateBack(int secondsAgo)
{
    const std::time_t then = std::time(nullptr) - secondsAgo;
    const struct timespec times[2] = {{then, 0}, {then, 0}};
    utimensat(AT_FDCWD, QFile::encodeName(st::filePath()).constData(), times, 0);
}

// A program folder whose "Default.ini" holds the login keys and 'megabytes' of other keys.
struct LargeSettings {
    QTemporaryDir dir;

    explicit LargeSettings(int megabytes)
    {
        lanxu::setProgramFolder(dir.path());
        QFile f(st::filePath());
        f.open(QIODevice::WriteOnly);
        f.write("[dl]\nuser=sa\nbcmm=T\nsrtx=T\ncs=12\n[xsd]\nHSFS=加权平均\nTXSW=2\nCKKH=T\n");
        const QByteArray value(40, 'v');
        qint64 written = 0;
        for (int i = 0; written < qint64(megabytes) * 1024 * 1024; ++i)
            written += f.write("junk_key_" + QByteArray::number(i) + '=' + value + '\n');
        f.write("[kc]\nfwqm=127.0.0.1\nSQL=sa\ndb=mydb\n");
        f.close();
        dateBack(3600);
    }
    ~LargeSettings() { lanxu::setProgramFolder({}); }
};

void readLoginKeys()
{
    benchmark::DoNotOptimize(st::read(st::dl::user, QStringLiteral("sa")));
    benchmark::DoNotOptimize(st::flag(st::dl::bcmm, true));
    benchmark::DoNotOptimize(st::read(st::xsd::HSFS));
    benchmark::DoNotOptimize(st::read(st::kc::fwqm, QStringLiteral("127.0.0.1")));
    benchmark::DoNotOptimize(st::read(st::xsd::NOFKC));
}

// The first read after another program changed the file: the whole file is read.
void BM_SettingsFirstRead(benchmark::State& state)
{
    LargeSettings settings(static_cast<int>(state.range(0)));
    int back = 3600;
    for (auto _ : state) {
        state.PauseTiming();
        dateBack(++back);
        state.ResumeTiming();
        readLoginKeys();
    }
}
BENCHMARK(BM_SettingsFirstRead)->Arg(0)->Arg(99)->Unit(benchmark::kMillisecond);

// Fifty reads of an unchanged file, about what the login dialog and the main window read.
void BM_SettingsLoginReads(benchmark::State& state)
{
    LargeSettings settings(static_cast<int>(state.range(0)));
    readLoginKeys();
    for (auto _ : state)
        for (int i = 0; i < 10; ++i)
            readLoginKeys();
}
BENCHMARK(BM_SettingsLoginReads)->Arg(0)->Arg(99)->Unit(benchmark::kMillisecond);

// One write of the keys a login writes: the file is replaced and synced to the disk.
void BM_SettingsLoginWrite(benchmark::State& state)
{
    LargeSettings settings(static_cast<int>(state.range(0)));
    readLoginKeys();
    int count = 0;
    for (auto _ : state)
        st::write({{st::dl::user, QStringLiteral("sa")}, {st::dl::bcmm, QStringLiteral("T")},
                   {st::dl::cs, QString::number(++count)}, {st::dl::srtx, QStringLiteral("T")}});
}
BENCHMARK(BM_SettingsLoginWrite)->Arg(0)->Arg(99)->Unit(benchmark::kMillisecond);

}  // namespace
