#pragma once
// Journal<T>: what a platform service records of its requests, for tests and the web page to
// read: the most recent entries in order, and how many there were in all (by kind). Bounded, so
// a game that runs for days keeps a flat footprint however many banners it hides.
//
//   journal.add(entry, kind)     records one request of that kind
//   journal.recent()             the last kKept entries at least, oldest first
//   journal.count(kind)          requests of that kind so far, all of them
//   journal.total()              requests so far, all of them

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ef {

template <class T>
class Journal {
 public:
  static constexpr size_t kKept = 256;

  void add(T entry, std::string_view kind = {}) {
    // Trimmed by halves, so an entry costs no more than a push on average.
    if (recent_.size() >= 2 * kKept) recent_.erase(recent_.begin(), recent_.end() - kKept);
    recent_.push_back(std::move(entry));
    ++total_;
    if (auto it = counts_.find(kind); it != counts_.end())
      ++it->second;
    else
      counts_.emplace(std::string(kind), 1);
  }
  [[nodiscard]] const std::vector<T>& recent() const { return recent_; }
  [[nodiscard]] int count(std::string_view kind) const {
    auto it = counts_.find(kind);
    return it == counts_.end() ? 0 : it->second;
  }
  [[nodiscard]] int total() const { return total_; }

 private:
  std::vector<T> recent_;
  std::map<std::string, int, std::less<>> counts_;
  int total_ = 0;
};

}  // namespace ef
