#include "plot/SupplyCurveLayers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "data/UnitTexts.h"
#include "plot/WaterUseReport.h"
#include "plot/mpCanvas.h"

wxIMPLEMENT_ABSTRACT_CLASS(mpSupplyFlowAxis, mpScale);
wxIMPLEMENT_ABSTRACT_CLASS(mpTextBox, mpInfoLayer);

namespace {

// A set of (finite) float pairs, by their bits: an open-addressed table that grows with the
// pairs it holds, not with the samples looked up. Values that never repeat (a smooth signal,
// not a meter's steps) fill it to its limit, after which every pair counts as new: the dots are
// then all drawn, as before, and the table costs no more.
class DistinctPairs {
  public:
    // True when the pair was not in the set yet, or the set is full.
    bool Insert(float a, float b) {
        if (2 * (m_count + 1) > m_slots.size()) {
            if (m_slots.size() >= kMaxSlots) return true;
            Grow();
        }
        const uint64_t key = Key(a, b);
        for (std::size_t i = Hash(key);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i] == key) return false;
            if (m_slots[i] == kEmpty) {
                m_slots[i] = key;
                ++m_count;
                return true;
            }
        }
    }

  private:
    // The bits of two NaNs: never a pair of finite values.
    static constexpr uint64_t kEmpty = ~uint64_t{0};
    static constexpr std::size_t kMaxSlots = std::size_t{1} << 17;
    static uint64_t Key(float a, float b) {
        return uint64_t{std::bit_cast<uint32_t>(a)} << 32 | std::bit_cast<uint32_t>(b);
    }
    std::size_t Hash(uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (m_slots.size() - 1);
    }
    void Grow() {
        std::vector<uint64_t> old(std::max<std::size_t>(1024, 2 * m_slots.size()), kEmpty);
        old.swap(m_slots);
        for (uint64_t key : old) {
            if (key == kEmpty) continue;
            std::size_t i = Hash(key);
            while (m_slots[i] != kEmpty)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = key;
        }
    }
    std::vector<uint64_t> m_slots;
    std::size_t m_count = 0;
};

// 1, 2 or 5 times a power of ten, at least raw.
double RoundStep(double raw) {
    if (!(raw > 0) || !std::isfinite(raw)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) return m * power;
    return 10 * power;
}

} // namespace

double SupplyAxisX(double flow) {
    return flow > 0 ? std::pow(flow, kSupplyExponent) : 0.0;
}

mpSupplyFlowAxis::mpSupplyFlowAxis(const wxString& name)
    : mpScale(name, mpALIGN_PROGRAM, true, false) {
    m_type = mpLAYER_AXIS;
}

void mpSupplyFlowAxis::Plot(wxDC& dc, mpCanvas& w) {
    const int halfW = w.GetScrX() / 2, halfH = w.GetScrY() / 2;
    const int orgy = halfH - 35;
    dc.SetPen(m_pen);
    dc.SetFont(m_font);
    dc.DrawLine(-halfW, orgy, halfW, orgy);
    // The flows at the window's two edges, then about one labelled tick per 80 pixels.
    const double scale = w.GetScaleX() > 0 ? w.GetScaleX() : 1;
    const double leftX = std::max(w.GetPosX() - (halfW - 50) / scale, 0.0);
    const double rightX = std::max(w.GetPosX() + halfW / scale, 0.0);
    const double lowFlow = std::pow(leftX, 1 / kSupplyExponent);
    const double highFlow = std::pow(rightX, 1 / kSupplyExponent);
    const double step = RoundStep((highFlow - lowFlow) / std::max(halfW / 40, 1));
    int lastRight = -halfW;
    for (double q = std::ceil(lowFlow / step) * step; q <= highFlow; q += step) {
        const int p = plotmath::PixelX(SupplyAxisX(q), w.GetPosX(), scale);
        if (p < 50 - halfW || p > halfW) continue;
        dc.DrawLine(p, orgy, p, orgy + 4);
        const wxString label = wxString::Format(step < 1 ? "%.1f" : "%.0f", q);
        const int tx = dc.GetTextExtent(label).GetWidth();
        // Q^1.85 crowds the low flows together: skip labels that would touch.
        if (p - tx / 2 > lastRight + 6) {
            dc.DrawText(label, p - tx / 2, orgy + 4);
            lastRight = p + tx / 2;
        }
    }
    wxCoord tx = 0, ty = 0;
    dc.GetTextExtent(m_name, &tx, &ty);
    dc.DrawText(m_name, -tx / 2, orgy + ty + 2);
}

mpTextBox::mpTextBox(std::vector<wxString> lines)
    : mpInfoLayer(wxRect(), wxWHITE_BRUSH), m_lines(std::move(lines)) {}

void mpTextBox::Plot(wxDC& dc, mpCanvas& w) {
    if (m_lines.empty()) return;
    dc.SetFont(m_font);
    int width = 0;
    const int lineHeight = dc.GetCharHeight() + 2;
    for (const wxString& line : m_lines)
        width = std::max(width, dc.GetTextExtent(line).GetWidth());
    const wxRect area = CurveArea(w);
    const wxRect box(area.GetRight() - width - 20, area.GetTop() + 8, width + 12,
                     static_cast<int>(m_lines.size()) * lineHeight + 8);
    m_dim = box;
    dc.SetPen(*wxGREY_PEN);
    dc.SetBrush(m_brush);
    dc.DrawRectangle(box);
    dc.SetTextForeground(*wxBLACK);
    int y = box.y + 4;
    for (const wxString& line : m_lines) {
        dc.DrawText(line, box.x + 6, y);
        y += lineHeight;
    }
}

SupplyCurveLayers AddSupplyCurveLayers(mpCanvas& canvas, const Storage& record,
                                       const SupplyFit& fit) {
    SupplyCurveLayers layers;
    const wxFont font(wxFontInfo(9).Family(wxFONTFAMILY_SWISS).Bold());
    auto own = [&layers, &font](mpLayer* layer) {
        layer->SetFont(font);
        layers.owned.emplace_back(layer);
        return layer;
    };
    const FlowUnitTexts& flowTexts = FlowTexts(record.GetFlowUnit());
    const PressureUnitTexts& pressureTexts = PlotPressureTexts(record.GetPressureUnit());

    auto* xAxis = static_cast<mpSupplyFlowAxis*>(own(
        new mpSupplyFlowAxis(wxString::Format("%s (scaled by Q^1.85)", flowTexts.flowAxisTitle))));
    xAxis->SetPen(*wxGREY_PEN);
    auto* yAxis = static_cast<mpScaleY*>(
        own(new mpScaleY(pressureTexts.axisTitle, mpALIGN_PROGRAM, true, false)));
    yAxis->SetPen(*wxGREY_PEN);
    yAxis->SetCaption("");

    // Every distinct pair of a finite flow and pressure, once; a negative flow stands at no
    // flow. The meter measures in steps, so a million samples hold a few thousand pairs: the
    // same dots at any zoom, without a million dots drawn over each other.
    auto xs = std::make_shared<Series>();
    auto ys = std::make_shared<Series>();
    const Series& flow = record.Flow();
    const Series& pressure = record.Pressure();
    DistinctPairs pairs;
    for (size_t i = 0; i < std::min(flow.size(), pressure.size()); ++i) {
        if (!std::isfinite(flow[i]) || !std::isfinite(pressure[i])) continue;
        if (!pairs.Insert(flow[i], pressure[i])) continue;
        xs->push_back(static_cast<float>(SupplyAxisX(flow[i])));
        ys->push_back(pressure[i]);
    }
    double highX = xs->empty() ? 1 : *std::max_element(xs->begin(), xs->end());
    layers.dots = static_cast<mpFXYVector*>(own(new mpFXYVector("")));
    layers.dots->SetData(xs, ys);
    layers.dots->SetContinuity(false);
    layers.dots->SetPen(wxPen(wxColour(0, 0, 255), 4));

    std::vector<wxString> text;
    if (fit.ok) {
        // The line runs from S at no flow to the residual pressure (or the last sample).
        highX = std::max(highX, SupplyAxisX(fit.flowAtResidual));
        const float lineX[] = {0.0f, static_cast<float>(highX)};
        const float lineY[] = {static_cast<float>(fit.staticPressure),
                               static_cast<float>(fit.staticPressure - fit.k * highX)};
        layers.curve = static_cast<mpSupplyLine*>(own(new mpSupplyLine));
        layers.curve->SetData(std::span<const float>(lineX), std::span<const float>(lineY));
        layers.curve->SetContinuity(true);
        layers.curve->SetPen(wxPen(wxColour(255, 0, 0), 2));
    }
    for (const ReportItem& item : SupplyCurveItems(record, fit))
        text.push_back(wxString::FromUTF8(item.label + ": " + item.value));
    layers.text = static_cast<mpTextBox*>(own(new mpTextBox(std::move(text))));

    canvas.AddLayer(xAxis);
    canvas.AddLayer(yAxis);
    canvas.AddLayer(layers.dots);
    if (layers.curve) canvas.AddLayer(layers.curve);
    canvas.AddLayer(layers.text);
    return layers;
}
