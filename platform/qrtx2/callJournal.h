// What the routing stand-ins' call journals share: injected failures, appends that cannot fail a
// call, and the ASCII case folding their name comparisons use. Used by this library's .cpp files
// only.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "qrtx2/testing.h"

namespace nQRTX220::testing::nJournal {

// The failure a test injected for the next call with this key: every such call first, then the
// nth one (the countdown ticks with each call). False when the call goes on.
template <class tKey>
bool takeInjectedFailure(const std::map<tKey, int32_t>& every,
                         std::map<tKey, std::pair<uint64_t, int32_t>>& at, const tKey& key,
                         int32_t& code) {
    auto always = every.find(key);
    if (always != every.end() && always->second != 0) {
        code = always->second;
        return true;
    }
    auto nth = at.find(key);
    if (nth != at.end() && nth->second.first != 0 && --nth->second.first == 0) {
        code = nth->second.second;
        return true;
    }
    return false;
}

// A journal that cannot grow loses the entry, never the call.
template <class T, class tValue>
void appendIfRoom(std::vector<T>& list, tValue&& value) {
    try {
        list.push_back(std::forward<tValue>(value));
    } catch (const std::bad_alloc&) {
    }
}

// Room made for one more entry in a journal its readers see as a vector (the task runtime's):
// past the limit the oldest eighth goes, so that a long-running host's memory stays within the
// bound (and near it) while every call of a test stays in view.
template <class T>
void makeRoom(std::vector<T>& list, std::size_t limit) {
    if (list.size() >= limit)
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(limit / 8));
}

// A journal of the library's own: the most recent kJournalLimit entries in call order; a full
// one overwrites its oldest, so that it neither grows nor moves its entries.
template <class T>
class tJournal {
  public:
    // A journal that cannot grow loses the entry.
    template <class tValue>
    void push(tValue&& value) {
        if (mEntries.size() < kJournalLimit) {
            appendIfRoom(mEntries, std::forward<tValue>(value));
            return;
        }
        mEntries[mOldest] = std::forward<tValue>(value);
        mOldest = (mOldest + 1) % mEntries.size();
    }
    void clear() {
        mEntries.clear();
        mOldest = 0;
    }
    template <class tVisit>
    void forEach(tVisit&& visit) const {
        for (std::size_t i = 0; i < mEntries.size(); ++i)
            visit(mEntries[(mOldest + i) % mEntries.size()]);
    }
    std::vector<T> inOrder() const {
        std::vector<T> entries;
        entries.reserve(mEntries.size());
        forEach([&](const T& entry) { entries.push_back(entry); });
        return entries;
    }

  private:
    std::vector<T> mEntries;
    std::size_t mOldest = 0;
};

// A journal entry: kept only while the bookkeeping is on.
template <class T, class tValue>
void journal(tJournal<T>& list, tValue&& value) {
    if (bookkeeping()) list.push(std::forward<tValue>(value));
}

inline char16_t foldASCII(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

inline bool equalFolded(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto x, auto y) {
               return foldASCII(x) == foldASCII(y);
           });
}

}  // namespace nQRTX220::testing::nJournal
