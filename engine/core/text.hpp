#pragma once
// Text put together without iostreams (which, with their locales, would be a tenth of the
// page's download): each part is written the way a plain std::ostream writes it, so a line
// reads the same either way.
//
//   text::append(s, part)          strings, chars, bools (1/0), integers, floating point (%g,
//                                  6 digits), pointers (%p), enums (as their number)
//   text::concat(parts...)         all of them into one string
//   TextSink& out; out << "line " << n << "\n";    where a front end's messages go:
//   StringSink (keeps them: str()), FileSink (stdout or stderr)
//   standardOut(), standardError()                 the process's own two

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace ef::text {

template <class T>
void append(std::string& s, const T& part) {
  using P = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<P, const char*> || std::is_same_v<P, char*>) {
    if (part) s.append(part);  // a stream writes nothing for a null one
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    s.append(std::string_view(part));
  } else if constexpr (std::is_same_v<P, char> || std::is_same_v<P, signed char> || std::is_same_v<P, unsigned char>) {
    s.push_back(static_cast<char>(part));
  } else if constexpr (std::is_same_v<P, bool>) {
    s.push_back(part ? '1' : '0');
  } else if constexpr (std::is_enum_v<P>) {
    append(s, static_cast<std::underlying_type_t<P>>(part));  // as a stream: one on chars is a char
  } else if constexpr (std::is_integral_v<P>) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, part);
    s.append(buf, r.ptr);
  } else if constexpr (std::is_same_v<P, long double>) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%Lg", part);
    s.append(buf, size_t(n));
  } else if constexpr (std::is_floating_point_v<P>) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%g", double(part));
    s.append(buf, size_t(n));
  } else if constexpr (std::is_pointer_v<P>) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(part));
    s.append(buf, size_t(n));
  } else {
    static_assert(std::is_void_v<T>, "no text form for this type");
  }
}

template <class... Parts>
std::string concat(const Parts&... parts) {
  std::string s;
  (append(s, parts), ...);
  return s;
}

}  // namespace ef::text

namespace ef {

class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void write(std::string_view text) = 0;
  virtual void flush() {}

  template <class T>
  TextSink& operator<<(const T& part) {
    if constexpr (std::is_convertible_v<const T&, std::string_view> && !std::is_pointer_v<T>) {
      write(std::string_view(part));
    } else {
      std::string s;
      text::append(s, part);
      write(s);
    }
    return *this;
  }
};

// Keeps everything written to it.
class StringSink : public TextSink {
 public:
  void write(std::string_view text) override { text_.append(text); }
  const std::string& str() const { return text_; }
  void str(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

// Writes to a C stream (stdout, stderr), in order with anything else written there.
class FileSink : public TextSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  void write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), file_); }
  void flush() override { std::fflush(file_); }

 private:
  std::FILE* file_;
};

inline TextSink& standardOut() {
  static FileSink sink(stdout);
  return sink;
}
inline TextSink& standardError() {
  static FileSink sink(stderr);
  return sink;
}

}  // namespace ef
