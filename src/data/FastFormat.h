#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

// Locale-independent number text for the files the program writes and reads. The C library's
// "%f" follows the user's locale (a comma in many countries once the GUI library has called
// setlocale), and it is slow; these write the same bytes as printf in the "C" locale.

// Room for any text these writers produce (-FLT_MAX with six decimals is 47 characters).
inline constexpr std::size_t kMaxNumberChars = 64;

// printf("%.*f", decimals, v) for 0 <= decimals <= 6, byte for byte, including "inf", "-inf",
// "nan", "-nan" and "-0.000000". Writes no terminator; returns the end of the text.
char* FormatFixed(char* out, float v, int decimals);
inline char* FormatFixed6(char* out, float v) { return FormatFixed(out, v, 6); }

// printf("%d", v).
char* FormatInt(char* out, long long v);

// Reads a decimal floating-point number at first, as strtof in the "C" locale would: an optional
// sign, digits with an optional full stop, an optional exponent, or inf/infinity/nan. Nothing is
// skipped before it. Returns the end of the number, or nullptr when there is none.
const char* ParseFloat(const char* first, const char* last, float& out);

// Reads an optionally signed decimal integer in the range of int. Returns the end of the number,
// or nullptr when there is none or it does not fit (tooLarge, when given, tells which).
const char* ParseInt(const char* first, const char* last, int& out, bool* tooLarge = nullptr);

// A reused output buffer handed to a sink whenever it fills: text files are formatted in place
// and written in large pieces without ever holding the whole file.
class OutBuffer {
public:
    // sink receives each full piece; returning false marks the buffer failed (later pieces are
    // dropped).
    using Sink = std::function<bool(std::string_view)>;
    explicit OutBuffer(Sink sink, std::size_t capacity = std::size_t{1} << 20);

    // At least n free bytes (n well below the capacity); Commit the end of what was written.
    char* Room(std::size_t n) {
        if (static_cast<std::size_t>(m_limit - m_pos) < n) Drain();
        return m_pos;
    }
    void Commit(char* end) { m_pos = end; }
    void Put(std::string_view text);
    void Put(char c) { *Room(1) = c, ++m_pos; }
    // Hands over what is left; false when any piece failed.
    bool Finish();
    bool Failed() const { return m_failed; }

private:
    void Drain();

    Sink m_sink;
    std::size_t m_capacity;
    std::unique_ptr<char[]> m_buffer;
    char* m_pos;
    char* m_limit;
    bool m_failed = false;
};
