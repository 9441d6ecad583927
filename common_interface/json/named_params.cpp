#include "common_interface/json/named_params.h"

#include <algorithm>

namespace kesh {
namespace vorn_sdk {

namespace {

// Byte order of names, as std::string compares them.
bool before(const char* a, std::size_t a_size, const char* b, std::size_t b_size) {
  const int c = std::memcmp(a, b, std::min(a_size, b_size));
  return c < 0 || (c == 0 && a_size < b_size);
}

}  // namespace

NamedParams::NamedParams(std::initializer_list<Member> members) {
  // The members sorted by name (insertion: a repeat after its first), the
  // repeats dropped.
  constexpr std::size_t kInline = 16;
  const Member* inline_order[kInline];
  std::vector<const Member*> more;
  const Member** order = inline_order;
  if (members.size() > kInline) {
    more.resize(members.size());
    order = more.data();
  }
  std::size_t n = 0;
  std::size_t bytes = 0;
  for (const Member& m : members) {
    std::size_t at = n;
    while (at > 0 && before(m.name_, m.name_size_, order[at - 1]->name_, order[at - 1]->name_size_))
      --at;
    if (at > 0 && order[at - 1]->name_size_ == m.name_size_ &&
        std::memcmp(order[at - 1]->name_, m.name_, m.name_size_) == 0)
      continue;  // a repeat: the first stays
    for (std::size_t i = n; i > at; --i) order[i] = order[i - 1];
    order[at] = &m;
    ++n;
    bytes += m.text_.size() + 1;
  }
  size_ = n;
  if (n == 0) return;
  text_.resize(bytes - 1);
  char* out = &text_[0];
  for (std::size_t i = 0; i < n; ++i) {
    const Member& m = *order[i];
    if (i > 0) *out++ = ',';
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): into text_, sized above (a std::string)
    std::memcpy(out, m.text_.data(), m.text_.size());
    out += m.text_.size();
    if (m.failure_ && !failure_) failure_ = m.failure_;
  }
}

NamedParams::~NamedParams() = default;

const std::string& NamedParams::members() const {
  if (failure_) std::rethrow_exception(failure_);
  return text_;
}

void to_json(nlohmann::json& j, const NamedParams& params) {
  j = nlohmann::json::parse("{" + params.members() + "}");
}

}  // namespace vorn_sdk
}  // namespace kesh
