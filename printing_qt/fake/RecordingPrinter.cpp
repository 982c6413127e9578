/*
 * Records drawing for tests. beginJob creates a Recording, lists it in jobs, and returns a
 * RecordingJob whose painter draws on a RecordingDevice. The device's engine appends each text,
 * line and rectangle, tagged with the current page, instead of rendering it. newPage advances both
 * the device's page and the recording's page count, and finish marks the recording done. A
 * non-empty failure makes beginJob throw before anything is recorded.
 */
#include "RecordingPrinter.h"

#include "platform/PlatformError.h"

#include <QFontMetrics>
#include <QPainter>

namespace printing_qt::fake {

namespace {

// Claims every feature so QPainter passes calls to it rather than emulating them. Pixmaps,
// polygons and paths are accepted and dropped.
class RecordingEngine : public QPaintEngine {
public:
    explicit RecordingEngine(RecordingDevice &device) : QPaintEngine(QPaintEngine::AllFeatures), device_(device) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        RecordedText t;
        t.page = device_.page();
        t.baseline = p;
        t.font = item.font();
        // The ascent is measured against this device, so it is in its dots. Example: a baseline y
        // of 1000 with an ascent of 120 gives a top of 880.
        t.top = int(p.y()) - QFontMetrics(item.font(), &device_).ascent();
        t.text = item.text();
        device_.recording().texts.push_back(t);
    }
    // Each line of a batch becomes its own entry on the current page.
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            device_.recording().lines.push_back({device_.page(), lines[i]});
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            device_.recording().rects.push_back({device_.page(), rects[i]});
    }

private:
    RecordingDevice &device_;
};

class RecordingJob : public printing::PrintJob {
public:
    // recording_ is declared before device_, so it already holds the recording when device_ is
    // given *recording_.
    RecordingJob(int width, int height, int dpi, std::shared_ptr<Recording> recording)
        : recording_(std::move(recording)), device_(width, height, dpi, *recording_)
    {
        // The engine's begin always succeeds, so the result is not checked.
        painter_.begin(&device_);
    }
    QPainter &painter() override { return painter_; }
    void newPage() override
    {
        // page starts at 0 and pages at 1, so after n calls page is n and pages is n+1.
        device_.nextPage();
        ++recording_->pages;
    }
    void finish() override
    {
        painter_.end();
        recording_->finished = true;
    }

private:
    std::shared_ptr<Recording> recording_;
    RecordingDevice device_;
    QPainter painter_;
};

} // namespace

RecordingDevice::RecordingDevice(int width, int height, int dpi, Recording &recording)
    : width_(width), height_(height), dpi_(dpi), recording_(recording),
      engine_(std::make_unique<RecordingEngine>(*this))
{
}

RecordingDevice::~RecordingDevice() = default;

QPaintEngine *RecordingDevice::paintEngine() const { return engine_.get(); }

int RecordingDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return width_;
    case PdmHeight: return height_;
    // Example: 4800 dots at 600 dpi is 4800 × 25.4 / 600 = 203.2, truncated to 203 mm.
    case PdmWidthMM: return int(width_ * 25.4 / dpi_);
    case PdmHeightMM: return int(height_ * 25.4 / dpi_);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return dpi_;
    case PdmNumColors: return 0x7fffffff;
    case PdmDepth: return 32;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}

RecordingPrinter::RecordingPrinter(int pageWidth, int pageHeight, int dpi)
    : pageWidth_(pageWidth), pageHeight_(pageHeight), dpi_(dpi)
{
}

std::unique_ptr<printing::PrintJob> RecordingPrinter::beginJob(const QString &title)
{
    // Throwing here leaves jobs unchanged.
    if (!failure.isEmpty())
        throw platform::PlatformError(failure);
    auto recording = std::make_shared<Recording>();
    recording->title = title;
    // The printer shares the recording, so it can be read after the job is gone.
    jobs.push_back(recording);
    return std::make_unique<RecordingJob>(pageWidth_, pageHeight_, dpi_, recording);
}

} // namespace printing_qt::fake
