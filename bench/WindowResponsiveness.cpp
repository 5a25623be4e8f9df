// How long the window's events wait while a file batch encrypts a large file: a 10 ms timer
// asks for a repaint at every tick, and the delays of the ticks and of the repaints are
// recorded, first with the job on a worker thread (as the window runs it), then with the same
// job called directly on the user-interface thread for comparison.
// Usage: window_responsiveness [size in MiB, default 1024]

#include "files/jobs/FileJobs.h"
#include "shell/files/JobBatch.h"
#include "shell/files/ProgressRelay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vellora;

namespace {

constexpr int TickMs = 10;

double Milliseconds(qint64 nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e6;
}

// Ticks and paints share one clock and run on the thread that owns the widget, so anything that
// holds up that thread's event loop shows as a delay in both lists.
class Probe : public QWidget {
public:
    Probe()
    {
        resize(200, 60);
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(TickMs);
        connect(&ticker, &QTimer::timeout, this, [this] {
            const qint64 now = clock.nsecsElapsed();
            // The delay is the gap since the previous tick less the interval: a gap of 13.5 ms
            // records 3.5, and a tick that comes early records a negative value. A long block
            // counts as one large delay, not as one for each tick missed.
            tickDelays.push_back(Milliseconds(now - lastTick) - TickMs);
            lastTick = now;
            // While a repaint is pending, later ticks leave its start time alone; overwriting it
            // would hide the time already waited.
            if (updateAsked < 0) {
                updateAsked = now;
                update();
            }
        });
    }

    void Start()
    {
        tickDelays.clear();
        paintDelays.clear();
        updateAsked = -1;
        clock.start();
        // Zero is the clock's own start, so the first tick is measured from here and not from a
        // previous run.
        lastTick = 0;
        ticker.start();
    }
    void Stop() { ticker.stop(); }

    std::vector<double> tickDelays;
    std::vector<double> paintDelays;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Paints that no tick asked for, such as one on exposure, are not counted.
        if (updateAsked >= 0) {
            paintDelays.push_back(Milliseconds(clock.nsecsElapsed() - updateAsked));
            updateAsked = -1;
        }
    }

private:
    QTimer ticker;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 updateAsked = -1;
};

// Taken by value, as sorting would otherwise reorder the probe's record.
void Report(const char* label, std::vector<double> delays)
{
    std::sort(delays.begin(), delays.end());
    if (delays.empty()) {
        std::printf("  %-14s none\n", label);
        return;
    }
    // The index rounds down: with 200 delays, the 99th percentile is at 99 * 199 / 100 = 197. An
    // empty list has to be ruled out first, as size() - 1 would wrap.
    const auto at = [&delays](std::size_t percent) { return delays[percent * (delays.size() - 1) / 100]; };
    std::printf("  %-14s %6zu events, median %8.2f ms, p99 %8.2f ms, max %9.2f ms\n", label, delays.size(), at(50),
        at(99), delays.back());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const qint64 mebibytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    QTemporaryDir folder;
    const std::string source = QFile::encodeName(folder.filePath("large.bin")).toStdString();
    {
        // The scope closes the file, which writes out its buffer before the job reads it.
        QFile file(folder.filePath("large.bin"));
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        const QByteArray chunk(1 << 20, 'x');
        for (qint64 i = 0; i < mebibytes; ++i) {
            file.write(chunk);
        }
    }
    JobSettings settings;
    settings.password = Secret("password");
    ProgressRelay progress;
    Probe probe;
    probe.show();

    const auto measure = [&](const char* title, const std::function<void()>& run) {
        QFile::remove(folder.filePath("large.bin.VLX"));
        // Handles what is already waiting, such as the window's first paint, before recording
        // starts.
        QCoreApplication::processEvents();
        probe.Start();
        QElapsedTimer elapsed;
        elapsed.start();
        run();
        const double seconds = Milliseconds(elapsed.nsecsElapsed()) / 1000;
        // A job on this thread keeps ticks from being delivered, so the overdue one must be
        // handled before the timer stops, or its delay would be lost. The job's time has already
        // been read.
        QCoreApplication::processEvents();
        probe.Stop();
        std::printf("%s: %lld MiB in %.2f s (%.0f MiB/s)\n", title, mebibytes, seconds,
            static_cast<double>(mebibytes) / seconds);
        Report("timer delay", probe.tickDelays);
        Report("repaint wait", probe.paintDelays);
    };
    measure("job on a worker thread", [&] {
        JobBatch batch(probe);
        batch.Run([&] { EncryptFile(source, settings, progress); });
    });
    measure("job on the UI thread", [&] { EncryptFile(source, settings, progress); });
    return 0;
}
