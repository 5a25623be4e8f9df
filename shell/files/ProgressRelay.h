#pragma once

#include "files/jobs/ProgressSink.h"

#include <QObject>

#include <cstdint>

namespace vellora {

// The progress bar as a job on a worker thread sees it: every change becomes a signal that a
// queued connection carries to the bar. Positions that do not change are not sent again.
class ProgressRelay : public QObject, public ProgressSink {
    Q_OBJECT

public:
    void SetRange(int minimum, int maximum) override;
    void SetPosition(std::int64_t position) override;

signals:
    void rangeChanged(int minimum, int maximum);
    // Clamped into the range, so a position past the maximum shows a full bar.
    void positionChanged(int position);

private:
    int rangeMinimum = 0;
    int rangeMaximum = 0;
    std::int64_t lastPosition = -1;
};

} // namespace vellora
