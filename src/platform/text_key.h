#pragma once
// A text as a QHash key that views the text instead of holding it, and hashes it without Qt's
// per-process seed.
//
//     QHash<TextKey, TreeNode*> byKey;          // the nodes own their key texts
//     byKey.insert(TextKey{node->Key()}, node);
//     TreeNode* found = byKey.value(TextKey{key});
//
// Where the hashes hold tens of thousands of codes (tree keys, department codes), Qt's own
// qHash(QString) costs what the rest of the lookup does, more where the CPU lacks the
// instructions its fast path needs; and a QString key costs a reference count on every
// lookup. The viewed text must outlive its entry and must not change while it is one (a
// QString that is only copied or moved keeps its characters where they are).
//
// Equal texts hash alike on every run, so the hash gives no protection against keys chosen to
// collide: use it for the program's own codes, not for text from outside.

#include <QHashFunctions>
#include <QStringView>

#include <cstring>

struct TextKey {
    QStringView text;

    friend bool operator==(TextKey a, TextKey b) noexcept { return a.text == b.text; }
};

namespace text_key_detail {

inline quint64 mix(quint64 h) noexcept
{
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93ull;
    h ^= h >> 32;
    return h;
}

} // namespace text_key_detail

// Eight bytes (four UTF-16 units) at a time; the last four units are read whole, overlapping
// the block before them, so short codes cost one or two rounds.
inline size_t qHash(TextKey key, size_t = 0) noexcept
{
    using text_key_detail::mix;
    const char16_t* p = key.text.utf16();
    const size_t n = size_t(key.text.size());
    quint64 h = 0x9E3779B97F4A7C15ull * (n + 1);
    quint64 word = 0;
    if (n >= 4) {
        const char16_t* last = p + n - 4;
        for (; p < last; p += 4) {
            std::memcpy(&word, p, sizeof word);
            h = mix(h ^ word);
        }
        std::memcpy(&word, last, sizeof word);
        return mix(h ^ word);
    }
    for (size_t i = 0; i < n; ++i)
        word |= quint64(p[i]) << (16 * i);
    return mix(h ^ word);
}
