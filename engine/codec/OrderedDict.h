#pragma once
// The C++ form of a stored dictionary: unique keys kept in the order they were added. The order matters for
// the stored bytes: .NET writes a dictionary built by adding in order as its pairs in that order, so a save
// of an OrderedDict gives the bytes of a .NET dictionary built by adding its pairs front to back.
// Removing a pair closes the gap (later pairs move up); Set on an existing key keeps its place.
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wc::codec {

template <class K, class V>
class OrderedDict {
 public:
  using value_type = std::pair<K, V>;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedDict() = default;
  // Pairs with a key seen before throw std::invalid_argument, as adding them to a .NET dictionary does.
  OrderedDict(std::initializer_list<value_type> pairs) {
    for (const auto& p : pairs) Add(p.first, p.second);
  }

  // Adds a new pair at the end; throws std::invalid_argument when the key is already present.
  void Add(K key, V value) {
    if (index_.count(key) != 0) throw std::invalid_argument("an item with the same key has already been added");
    index_.emplace(key, pairs_.size());
    pairs_.emplace_back(std::move(key), std::move(value));
  }
  // Replaces the value of a present key in place, or adds the pair at the end.
  void Set(const K& key, V value) {
    const auto it = index_.find(key);
    if (it != index_.end()) {
      pairs_[it->second].second = std::move(value);
    } else {
      Add(key, std::move(value));
    }
  }
  bool Remove(const K& key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return false;
    const std::size_t at = it->second;
    index_.erase(it);
    pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& entry : index_) {
      if (entry.second > at) --entry.second;
    }
    return true;
  }
  void Clear() {
    pairs_.clear();
    index_.clear();
  }

  bool Contains(const K& key) const { return index_.count(key) != 0; }
  const V* Find(const K& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &pairs_[it->second].second;
  }
  const V& At(const K& key) const {
    const V* v = Find(key);
    if (v == nullptr) throw std::out_of_range("key not present");
    return *v;
  }
  std::vector<K> Keys() const {
    std::vector<K> keys;
    keys.reserve(pairs_.size());
    for (const auto& p : pairs_) keys.push_back(p.first);
    return keys;
  }

  std::size_t size() const { return pairs_.size(); }
  bool empty() const { return pairs_.empty(); }
  const_iterator begin() const { return pairs_.begin(); }
  const_iterator end() const { return pairs_.end(); }
  const std::vector<value_type>& Pairs() const { return pairs_; }

  friend bool operator==(const OrderedDict& a, const OrderedDict& b) { return a.pairs_ == b.pairs_; }

 private:
  std::vector<value_type> pairs_;
  std::unordered_map<K, std::size_t> index_;
};

}  // namespace wc::codec
