#pragma once

// The named parameters of one call, each written to its JSON text as it is
// given, so a call builds no JSON tree and no map for them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common_interface/export.h"
#include "common_interface/json/json_text.h"

namespace kesh {
namespace vorn_sdk {

// Named parameters: NamedParams{{"pose", pose}, {"a", a}}. Each value becomes
// its compact JSON text at once, exactly as the JSON library writes it (by
// its to_json for records and enums); the members are written in ascending
// byte order of their names whatever order they are given in, and of a name
// given twice the first is kept.
//
// A value whose to_json throws throws here, as building its JSON value
// would; a value whose text the JSON writer refuses (a string that is not
// UTF-8) is kept and its type_error is thrown by members(), when the
// request is written. Not thread-safe; distinct objects are independent.
class ZUDIRO_API NamedParams {
 public:
  class Member {
   public:
    template <typename T>
    Member(const char* name, const T& value) : name_(name), name_size_(std::strlen(name)) {
      render(value);
    }
    template <typename T>
    Member(const std::string& name, const T& value)
        : own_name_(name), name_(own_name_.c_str()), name_size_(own_name_.size()) {
      render(value);
    }
    // A member made elsewhere as a (name, JSON value) pair.
    Member(const std::pair<const std::string, nlohmann::json>& member)  // NOLINT: implicit
        : Member(member.first, member.second) {}
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;

   private:
    friend class NamedParams;

    template <typename T>
    static constexpr bool isInteger() {
      return std::is_same<T, int>::value || std::is_same<T, long>::value ||
             std::is_same<T, long long>::value || std::is_same<T, short>::value ||
             std::is_same<T, unsigned>::value || std::is_same<T, unsigned long>::value ||
             std::is_same<T, unsigned long long>::value || std::is_same<T, unsigned short>::value;
    }
    template <typename T>
    struct isVector : std::false_type {};
    template <typename E>
    struct isVector<std::vector<E>> : std::true_type {};
    // The types whose text is written here without a JSON value; the rest
    // (char types, records, enums, maps ...) go through nlohmann::json.
    template <typename T>
    static constexpr bool writtenDirectly() {
      using U = std::decay_t<T>;
      if constexpr (std::is_same<U, bool>::value || std::is_same<U, double>::value ||
                    std::is_same<U, float>::value || isInteger<U>() ||
                    std::is_same<U, std::string>::value || std::is_same<U, const char*>::value ||
                    std::is_same<U, char*>::value || std::is_same<U, nlohmann::json>::value) {
        return true;
      } else if constexpr (isVector<U>::value) {
        return !std::is_same<typename U::value_type, bool>::value &&
               writtenDirectly<typename U::value_type>();
      } else {
        return false;
      }
    }

    using Text = SmallText<96>;

    template <typename T>
    void render(const T& value) {
      appendJsonString(text_, name_, name_size_);
      text_.push(':');
      if constexpr (writtenDirectly<T>()) {
        try {
          write(text_, value);
        } catch (const nlohmann::json::type_error&) {
          failure_ = std::current_exception();
        }
      } else {
        const nlohmann::json j(value);  // to_json's failure is the caller's
        try {
          appendJson(text_, j);
        } catch (const nlohmann::json::type_error&) {
          failure_ = std::current_exception();
        }
      }
    }

    static void write(Text& out, bool v) {
      if (v) {
        out.append("true", 4);
      } else {
        out.append("false", 5);
      }
    }
    static void write(Text& out, double v) { appendJsonNumber(out, v); }
    static void write(Text& out, float v) { appendJsonNumber(out, static_cast<double>(v)); }
    static void write(Text& out, const std::string& v) {
      appendJsonString(out, v.data(), v.size());
    }
    static void write(Text& out, const char* v) { appendJsonString(out, v, std::strlen(v)); }
    static void write(Text& out, const nlohmann::json& v) { appendJson(out, v); }
    template <typename T, typename = std::enable_if_t<isInteger<T>()>>
    static void write(Text& out, T v) {
      if constexpr (std::is_signed<T>::value) {
        appendJsonNumber(out, static_cast<std::int64_t>(v));
      } else {
        appendJsonNumber(out, static_cast<std::uint64_t>(v));
      }
    }
    template <typename E>
    static void write(Text& out, const std::vector<E>& v) {
      out.push('[');
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (i > 0) out.push(',');
        write(out, v[i]);
      }
      out.push(']');
    }

    std::string own_name_;  // a name not given as a literal
    const char* name_;
    std::size_t name_size_;
    Text text_;  // "name":value
    std::exception_ptr failure_;
  };

  NamedParams() noexcept = default;
  NamedParams(std::initializer_list<Member> members);
  NamedParams(NamedParams&&) noexcept = default;
  NamedParams& operator=(NamedParams&&) noexcept = default;
  NamedParams(const NamedParams&) = delete;
  NamedParams& operator=(const NamedParams&) = delete;
  ~NamedParams();

  bool empty() const noexcept { return size_ == 0; }
  // The number of distinct names.
  std::size_t size() const noexcept { return size_; }

  // The "name":value pairs separated by commas, in ascending byte order of
  // the names. Throws the first kept writer failure in that order.
  const std::string& members() const;

  // The parameters as a JSON object (the texts parsed back). Throws as
  // members().
  friend ZUDIRO_API void to_json(nlohmann::json& j, const NamedParams& params);

 private:
  std::string text_;
  std::exception_ptr failure_;
  std::size_t size_ = 0;
};

}  // namespace vorn_sdk
}  // namespace kesh
