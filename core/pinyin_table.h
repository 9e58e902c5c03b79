#pragma once
// Initial letters of the most customary Mandarin reading of Chinese
// characters (generated from Unihan's kMandarin; see scripts/pinyintable.py).
namespace pinyin_table {

struct Segment {
    char32_t first;
    char32_t last;
    const char* letters;  // one per code point first..last; '.' = no reading
};

extern const Segment kSegments[];
extern const int kSegmentCount;

// 'A'..'Z', or 0 when the character has no reading.
inline char letter(char32_t cp) {
    int lo = 0, hi = kSegmentCount - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const Segment& s = kSegments[mid];
        if (cp < s.first) hi = mid - 1;
        else if (cp > s.last) lo = mid + 1;
        else {
            const char c = s.letters[cp - s.first];
            return c == '.' ? 0 : c;
        }
    }
    return 0;
}

}  // namespace pinyin_table
