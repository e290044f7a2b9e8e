#pragma once
// Named operations of a component type: what buttons are bound to, and what scenario scripts
// call by name ("BtnPlay", "BtnLevel 5", "LevelWin").
//
//   class MainMenu : public ef::Component {
//    public:
//     const ef::OperationTable* operations() const override {
//       static const ef::OperationTable table = ef::OperationTable::of<MainMenu>()
//           .add("BtnPlay", &MainMenu::BtnPlay)      // void()
//           .add("BtnLevel", &MainMenu::BtnLevel);   // void(int)
//       return &table;
//     }
//   };
//   component.invokeOperation("BtnLevel", "5");      false when it has no such operation
//
// An operation taking an int reads its argument as a decimal number (0 when absent).

#include <charconv>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ef {

class Component;

template <class T>
class OperationTableBuilder;

class OperationTable {
 public:
  using Fn = std::function<void(Component&, std::string_view arg)>;
  struct Entry {
    std::string name;
    bool takesArg = false;
    Fn fn;
  };

  template <class T>
  static OperationTableBuilder<T> of();

  [[nodiscard]] const Entry* find(std::string_view name) const {
    for (const auto& e : entries_)
      if (e.name == name) return &e;
    return nullptr;
  }
  const std::vector<Entry>& entries() const { return entries_; }
  void addEntry(Entry e) { entries_.push_back(std::move(e)); }

  static int parseIntArg(std::string_view arg) {
    int v = 0;
    std::from_chars(arg.data(), arg.data() + arg.size(), v);
    return v;
  }

 private:
  std::vector<Entry> entries_;
};

template <class T>
class OperationTableBuilder {
 public:
  OperationTableBuilder&& add(std::string name, void (T::*fn)()) && {
    table_.addEntry({std::move(name), false, [fn](Component& c, std::string_view) { (static_cast<T&>(c).*fn)(); }});
    return std::move(*this);
  }
  OperationTableBuilder&& add(std::string name, void (T::*fn)(int)) && {
    table_.addEntry({std::move(name), true, [fn](Component& c, std::string_view arg) {
                       (static_cast<T&>(c).*fn)(OperationTable::parseIntArg(arg));
                     }});
    return std::move(*this);
  }
  // Takes over the operations of a base component type.
  OperationTableBuilder&& inherit(const OperationTable& base) && {
    for (const auto& e : base.entries()) table_.addEntry(e);
    return std::move(*this);
  }
  operator OperationTable() && { return std::move(table_); }

 private:
  OperationTable table_;
};

template <class T>
OperationTableBuilder<T> OperationTable::of() {
  return OperationTableBuilder<T>{};
}

}  // namespace ef
