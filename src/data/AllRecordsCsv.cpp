/*
 * Writes all records into one CSV table, a row per sample, with the title and start repeated on
 * each row. The first record sets the units of the file, and ScaleFor gives the factors that bring
 * the others to them. RecordRows prepares what is constant for a record once and then formats its
 * samples straight into the output buffer. Clock times come from the parsed start plus the
 * sample's seconds, by day counts from 1970 and without any time zone. The string and file
 * versions share one writer.
 */
#include "data/AllRecordsCsv.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/AtomicFile.h"
#include "data/CsvExport.h"
#include "data/UnitTexts.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so that a leap day falls at the end: January and February
    // belong to the year before. 1970-01-01 becomes year 1969, era 4, year of era 369, day of year
    // 306 and day of era 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Five months from March have 153 days (31, 30, 31, 30, 31), and the formula spreads them in
    // whole numbers.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    // Division rounds toward zero, so a negative z is shifted first to land in the era below.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of the day of era before dividing by 365, so that the last day of a
    // leap year does not count as the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March as 0: 9 is December, 10 is January of the following calendar year, for
    // which the next line adds 1.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
}

unsigned DaysInMonth(long long y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year, 1900 is not. m must be 1 to 12, as it indexes the table.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

char* PutTwo(char* out, unsigned v) {
    *out++ = static_cast<char>('0' + v / 10 % 10);
    *out++ = static_cast<char>('0' + v % 10);
    return out;
}

// "YYYY-MM-DDT" of a day.
std::string DatePart(long long days) {
    long long y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT", y, m, d);
    return text;
}

// Scales the values of a record in other units into the units of the file.
struct Scale {
    float flow = 1.0f;
    float pressure = 1.0f;
    bool Any() const { return flow != 1.0f || pressure != 1.0f; }
};

Scale ScaleFor(const Storage& record, bool litres, bool bar) {
    Scale s;
    // Flow unit 1 is litres and any other code is treated as gallons; likewise 'b' is bar and any
    // other code psi. Equal units keep a factor of exactly 1, which Any relies on to skip the
    // scaling.
    const bool recordLitres = record.GetFlowUnit() == 1;
    const bool recordBar = record.GetPressureUnit() == 'b';
    if (recordLitres != litres)
        s.flow = static_cast<float>(litres ? kLitresPerGallon : 1.0 / kLitresPerGallon);
    if (recordBar != bar) s.pressure = static_cast<float>(bar ? 1.0 / kPsiPerBar : kPsiPerBar);
    return s;
}

// The rows of one record; clock times follow the start when it can be read.
class RecordRows {
  public:
    RecordRows(const Storage& record, Scale scale) : m_record(record), m_scale(scale) {
        const std::optional<long long> start = StartSeconds(record.GetStartDateTime());
        // Title and start are the same on every row, so they are quoted and joined once. A start
        // that cannot be read is kept as its own text, and the clock column then stays empty.
        m_prefix = CsvField(record.GetTitle()) + ",";
        if (start) {
            m_startMs = *start * 1000;
            m_prefix += IsoDateTime(*start);
        } else {
            m_prefix += CsvField(record.GetStartDateTime());
        }
        m_prefix += ",";
        m_hasClock = start.has_value();
    }

    void Write(OutBuffer& out) {
        const std::size_t n = m_record.GetSampleCount();
        const float* time = m_record.Time().data();
        const float* flow = m_record.Flow().data();
        const float* pressure = m_record.Pressure().data();
        const float* volume = m_record.Volume().data();
        // A title too long to stage with the numbers goes through Put, which takes any length.
        const bool shortPrefix = m_prefix.size() < 4096;
        // Room for the largest row. The 48 cover four commas, the line end and the clock text,
        // which needs at most 25 characters: PutClock's limit of 1e12 seconds keeps the year to
        // five digits and a sign. A longer clock format needs more here.
        const std::size_t room = (shortPrefix ? m_prefix.size() : 0) + 4 * kMaxNumberChars + 48;
        for (std::size_t k = 0; k < n; ++k) {
            if (!shortPrefix) out.Put(m_prefix);
            char* p = out.Room(room);
            if (shortPrefix) {
                std::memcpy(p, m_prefix.data(), m_prefix.size());
                p += m_prefix.size();
            }
            p = FormatFixedN<2>(p, time[k]);
            *p++ = ',';
            p = PutClock(p, time[k]);
            *p++ = ',';
            float f = flow[k], pr = pressure[k], v = volume[k];
            // Volume takes the flow factor, since both differ between the units only by litres per
            // gallon.
            if (m_scale.Any()) f *= m_scale.flow, v *= m_scale.flow, pr *= m_scale.pressure;
            p = FormatFixedN<2>(p, f);
            *p++ = ',';
            p = FormatFixedN<2>(p, pr);
            *p++ = ',';
            p = FormatFixedN<2>(p, v);
            *p++ = '\r';
            *p++ = '\n';
            out.Commit(p);
        }
    }

  private:
    char* PutClock(char* p, float seconds) {
        // Without a usable time the field stays empty. The bound also keeps llround and the sum
        // within the range of long long.
        if (!m_hasClock || !std::isfinite(seconds) || std::fabs(seconds) > 1e12f) return p;
        // Rounded to milliseconds before it is split, so that 59.9996 s carries into the next
        // minute instead of showing 60 seconds.
        const long long total = m_startMs + std::llround(static_cast<double>(seconds) * 1000.0);
        long long secs = total / 1000;
        int ms = static_cast<int>(total % 1000);
        // Remainders of negative totals are negative, so each borrows from the next larger unit:
        // -500 ms becomes second -1 with 500 ms, and then 23:59:59.500 of the day before.
        if (ms < 0) ms += 1000, --secs;
        long long days = secs / 86400;
        long long ofDay = secs % 86400;
        if (ofDay < 0) ofDay += 86400, --days;
        // Samples of a record mostly share one day: its text is made once.
        if (days != m_day || m_dayText.empty()) {
            m_day = days;
            m_dayText = DatePart(days);
        }
        std::memcpy(p, m_dayText.data(), m_dayText.size());
        p += m_dayText.size();
        p = PutTwo(p, static_cast<unsigned>(ofDay / 3600));
        *p++ = ':';
        p = PutTwo(p, static_cast<unsigned>(ofDay / 60 % 60));
        *p++ = ':';
        p = PutTwo(p, static_cast<unsigned>(ofDay % 60));
        if (ms != 0) {
            *p++ = '.';
            *p++ = static_cast<char>('0' + ms / 100);
            p = PutTwo(p, static_cast<unsigned>(ms % 100));
        }
        return p;
    }

    // Held by reference, so the record must outlive this object.
    const Storage& m_record;
    Scale m_scale;
    std::string m_prefix;
    bool m_hasClock = false;
    long long m_startMs = 0;
    // 0 is a real day, 1970-01-01, so the empty m_dayText and not this value marks that no day has
    // been formatted yet.
    long long m_day = 0;
    std::string m_dayText;
};

} // namespace

std::optional<long long> StartSeconds(const std::string& text) {
    unsigned day = 0, month = 0, hour = 0, minute = 0, second = 0;
    int year = 0, used = 0;
    // Day comes before month: "05/03/2024 14:30:00" is 5 March. %n stores how many characters were
    // read, and comparing that with the size refuses any text after the seconds.
    if (std::sscanf(text.c_str(), "%2u/%2u/%4d %2u:%2u:%2u%n", &day, &month, &year, &hour, &minute,
                    &second, &used) != 6 ||
        static_cast<std::size_t>(used) != text.size())
        return std::nullopt;
    // The month is checked before DaysInMonth is called, which would otherwise index outside its
    // table.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600LL + minute * 60LL + second;
}

std::string IsoDateTime(long long seconds, int milliseconds) {
    // For -1 second the quotient is 0 and the remainder -1; the borrow below turns them into day
    // -1 and 86399, which is 1969-12-31T23:59:59.
    long long days = seconds / 86400, ofDay = seconds % 86400;
    if (ofDay < 0) ofDay += 86400, --days;
    std::string text = DatePart(days);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld", ofDay / 3600, ofDay / 60 % 60,
                  ofDay % 60);
    text += clock;
    if (milliseconds != 0) {
        std::snprintf(clock, sizeof clock, ".%03d", milliseconds);
        text += clock;
    }
    return text;
}

void WriteAllRecordsCsv(OutBuffer& out, const std::vector<Storage>& records) {
    // Without records the header still needs units, and litres and bar are used.
    const bool litres = records.empty() || records.front().GetFlowUnit() == 1;
    const char pressureCode = records.empty() ? 'b' : records.front().GetPressureUnit();
    const FlowUnitTexts& flowTexts = FlowTexts(litres ? 1 : 0);
    // The byte order mark lets spreadsheet programs recognise the file as UTF-8.
    out.Put(kUtf8Bom);
    out.Put(std::string("Title,Start,Time (s),Clock Time,Flow (") + flowTexts.csvFlowUnit +
            "),Pressure (" + CsvPressureUnit(pressureCode) + "),Volume (" +
            flowTexts.csvVolumeUnit + ")\r\n");
    for (const Storage& record : records)
        RecordRows(record, ScaleFor(record, litres, pressureCode == 'b')).Write(out);
}

std::string FormatAllRecordsCsv(const std::vector<Storage>& records) {
    return FormatToString([&](OutBuffer& out) { WriteAllRecordsCsv(out, records); });
}

bool WriteAllRecordsCsvFile(const std::string& path, const std::vector<Storage>& records,
                            std::string* error) {
    return WriteFileAtomically(
        path, [&](OutBuffer& out) { WriteAllRecordsCsv(out, records); }, error);
}
