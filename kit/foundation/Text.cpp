/*
 * Handles UTF-8 text by Unicode rules through ICU: trimming, comparing without case, counting and
 * cutting by user-perceived characters, and formatting percentages. Offsets stay in bytes
 * throughout the trimming and cutting, so results are slices of the input and never split a
 * character. The functions share no state and fall back to a plain result when ICU reports an
 * error.
 */
#include "kit/foundation/Text.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/numberformatter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>
#include <optional>

namespace kit {

namespace {

// U8_NEXT and U8_PREV give a negative value for ill-formed bytes, which therefore count as text
// and stop the trimming.
bool isWhiteSpace(UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

// Walks a grapheme-cluster iterator over the UTF-8 bytes themselves, so the offsets it
// reports are byte offsets into `text`. Ill-formed bytes count as U+FFFD.
class GraphemeCursor {
public:
    // Opens `text` without copying it, so its bytes must outlive the cursor. Call ok() before
    // next(): after a failure the iterator may be missing or have no text.
    explicit GraphemeCursor(std::string_view text) {
        UErrorCode status = U_ZERO_ERROR;
        utext_ = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        iterator_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_SUCCESS(status)) {
            iterator_->setText(utext_, status);
            ok_ = U_SUCCESS(status);
        }
    }
    ~GraphemeCursor() { utext_close(utext_); }
    GraphemeCursor(const GraphemeCursor&) = delete;
    GraphemeCursor& operator=(const GraphemeCursor&) = delete;

    bool ok() const { return ok_; }
    // The byte offset of the next boundary, or none at the end.
    std::optional<std::size_t> next() {
        auto offset = iterator_->next();
        if (offset == icu::BreakIterator::DONE) return std::nullopt;
        return static_cast<std::size_t>(offset);
    }

private:
    UText* utext_ = nullptr;
    std::unique_ptr<icu::BreakIterator> iterator_;
    bool ok_ = false;
};

// Decomposes, folds case, then decomposes again, since folding can leave text that is no longer
// normalized. "É" becomes e + accent, the same as for "é".
icu::UnicodeString caselessForm(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const auto* nfd = icu::Normalizer2::getNFDInstance(status);
    auto string = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Without the normalizer, case is still ignored but composed and decomposed forms differ.
    if (U_FAILURE(status)) return string.foldCase();
    // Canonically equivalent texts ("é" composed or as e + accent) compare equal too.
    auto folded = nfd->normalize(string, status).foldCase();
    return nfd->normalize(folded, status);
}

} // namespace

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        // U8_NEXT moves `next` past a whole code point, so a two-byte space such as U+00A0 is
        // dropped as a unit.
        U8_NEXT(bytes, next, length, c);
        if (!isWhiteSpace(c)) break;
        start = next;
    }
    int32_t end = length;
    // Stopping at `start` means text made only of white space gives an empty result.
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, start, previous, c);
        if (!isWhiteSpace(c)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Identical bytes need no folding, which spares the ICU work.
    if (a == b) return true;
    return caselessForm(a) == caselessForm(b);
}

// Cuts after `count` grapheme clusters: for e, a combining acute accent and x, a count of 1 keeps
// the first three bytes. Text with fewer clusters comes back whole, as it does when ICU fails.
std::string prefixOfCharacters(std::string_view text, std::size_t count) {
    if (count == 0) return {};
    GraphemeCursor cursor(text);
    if (!cursor.ok()) return std::string(text);
    std::size_t end = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto boundary = cursor.next();
        if (!boundary) return std::string(text);
        end = *boundary;
    }
    return std::string(text.substr(0, end));
}

std::size_t characterCount(std::string_view text) {
    GraphemeCursor cursor(text);
    // Falls back to the number of bytes, which may be more than the number of characters.
    if (!cursor.ok()) return text.size();
    std::size_t count = 0;
    while (cursor.next()) ++count;
    return count;
}

// Scales by 100 and rounds to a whole percent in the default locale's style. Halves go to the even
// neighbour: 0.125 gives 12 and 0.375 gives 38. An ICU error gives an empty string.
std::string percentString(double fraction) {
    UErrorCode status = U_ZERO_ERROR;
    auto formatted = icu::number::NumberFormatter::withLocale(icu::Locale::getDefault())
                         .unit(icu::MeasureUnit::getPercent())
                         .scale(icu::number::Scale::powerOfTen(2))
                         .precision(icu::number::Precision::integer())
                         .roundingMode(UNUM_ROUND_HALFEVEN)
                         .formatDouble(fraction, status);
    auto text = formatted.toString(status);
    std::string result;
    if (U_SUCCESS(status)) text.toUTF8String(result);
    return result;
}

} // namespace kit
