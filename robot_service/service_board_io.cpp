// ServiceInterface: board IO listings, reads and writes by address and by
// name.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "common_interface/io_control.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
using kesh::robot_service::copyText;
using kesh::robot_service::underConvention;

namespace {

// Lists board IO points and reads or writes single ones, by address or by name. A listing runs
// from listBoardIo through Lister, which builds names and addresses group by group and, when
// values are wanted, reads each point through the by-name overload. That overload turns the name
// into an address with addressOfName and passes it to the by-address overload, which makes the
// requests. The name builders and addressOfName must therefore stay inverses of each other. Writes
// take the same path from name to address, but only for the two standard output kinds.
constexpr int kConfigurableDI = ns::RobotBoardConfigurableDI;
constexpr int kConfigurableDO = ns::RobotBoardConfigurableDO;
constexpr int kStandardDI = ns::RobotBoardStandardDI;
constexpr int kStandardDO = ns::RobotBoardStandardDO;
constexpr int kStandardAI = ns::RobotBoardStandardAI;
constexpr int kStandardAO = ns::RobotBoardStandardAO;
// Static-link points follow the configurable ones from this address on.
constexpr int kStaticLinkBase = 16;
// Outputs are listed up to this fixed number without asking for a count: CO00-CO03, CO10-CO13 and
// LO00-LO03, at addresses 16 to 27.
constexpr int kStaticLinkOutputEntries = 12;

// The standard kinds are tested as a range, which relies on kStandardDI being the lowest and
// kStandardAO the highest of the four.
bool isBoardKind(int kind) {
  return kind == kConfigurableDI || kind == kConfigurableDO ||
         (kind >= kStandardDI && kind <= kStandardAO);
}

// ---- names ----------------------------------------------------------------------

// 00 to 07, then i + 2 (10, 11 ...): 08 and 09 never occur.
std::string twoDigit(int i) { return i <= 7 ? "0" + std::to_string(i) : std::to_string(i + 2); }

// CI00-CI03, CI10-CI13, LI00-LI05, F1, F2 ... ('I'); the outputs the same
// with 'O', of which only the first twelve exist.
std::string staticLinkName(char io, int i) {
  // A one-character string, because adding a char to a literal such as "C" would move the pointer
  // instead of joining text.
  const std::string suffix(1, io);
  if (i < 4) return "C" + suffix + "0" + std::to_string(i);
  if (i < 8) return "C" + suffix + "1" + std::to_string(i - 4);
  if (i < 14) return "L" + suffix + "0" + std::to_string(i - 8);
  // The indices 0 to 13 are used up by the C and L names (4 + 4 + 6), so index 14 becomes F1.
  return "F" + std::to_string(i - 13);
}

// Callers pass standard kinds only; any other kind would be named like an analog output.
std::string standardName(int kind, int i) {
  switch (kind) {
    case kStandardDI:
      return "U_DI_" + twoDigit(i);
    case kStandardDO:
      return "U_DO_" + twoDigit(i);
    case kStandardAI:
      return "VI" + std::to_string(i);
    default:  // kStandardAO
      // The two CO points come first: indices 0 and 1 are CO0 and CO1, index 2 is VO0.
      return i < 2 ? "CO" + std::to_string(i) : "VO" + std::to_string(i - 2);
  }
}

// ---- name to address -------------------------------------------------------------

enum class NameRule { Address, NoAddress, Refused };

// The address counts only with NameRule::Address; the other two rules carry 0 as a filler.
struct NameAddress {
  NameRule rule;
  int address;
};

// The number at `from` as strtol reads it (leading blanks and a sign
// accepted, no digit gives 0). The number always ends the name and is at most
// two characters long.
int numberAt(const std::string& name, std::size_t from) {
  // Callers check the length first, so `from` lies inside the string, and two characters fit an
  // int without an overflow check.
  return static_cast<int>(std::strtol(name.c_str() + from, nullptr, 10));
}

// Undoes twoDigit, staticLinkName and standardName. The length is checked before digits are read,
// and the result is not compared with the controller's counts; that is left to the by-address
// read.
NameAddress addressOfName(int kind, const std::string& name) {
  const NameAddress refused{NameRule::Refused, 0};
  const std::size_t length = name.size();
  auto at = [](int address) { return NameAddress{NameRule::Address, address}; };
  switch (kind) {
    case kConfigurableDI:
    case kConfigurableDO: {
      // Without this test name[0] would be the terminating null, and an empty name would end as
      // NoAddress, which a read accepts, instead of Refused.
      if (name.empty()) return refused;
      switch (name[0]) {  // the second character is not looked at
        case 'S': {
          if (length != 4) return refused;
          const int n = numberAt(name, 2);
          // Closes the gap left by the missing 08 and 09: SI07 gives 7 and SI10 gives 8.
          return at(n <= 9 ? n : n - 2);
        }
        case 'C': {
          if (length != 4) return refused;
          const int n = numberAt(name, 2);
          // Same gap, shifted by the static-link base: CI03 gives 19, CI10 gives 20.
          return at(n <= 9 ? n + 16 : n + 10);
        }
        case 'L':
          if (length != 4) return refused;
          // The eight C points fill 16 to 23, so LI00 is 24 and LI05 is 29.
          return at(numberAt(name, 2) + 24);
        case 'F':
          if (length != 2) return refused;
          // F numbering starts at 1: F1 gives 30, right after LI05.
          return at(29 + numberAt(name, 1));
        default:
          // Kept apart from Refused because the by-name read answers Success here and leaves the
          // value as it was.
          return NameAddress{NameRule::NoAddress, 0};
      }
    }
    case kStandardDI:
    case kStandardDO: {
      if (length != 7) return refused;
      const int n = numberAt(name, 5);
      return at(n <= 9 ? n : n - 2);
    }
    case kStandardAI:
      if (length != 3) return refused;
      return at(numberAt(name, 2));
    case kStandardAO: {
      if (length != 3) return refused;
      const int d = numberAt(name, 2);
      // V names sit behind the two CO points: CO1 gives 1, VO0 gives 2. Any first letter other
      // than V is treated like C.
      return at(name[0] == 'V' ? d + 2 : d);
    }
    default:
      return refused;
  }
}

// ---- reads -----------------------------------------------------------------------------

// Bit `bit` of the mask that `mask` asks for, into value; a bit outside the
// 32-bit mask reads nothing (no request). 0.
template <typename Mask>
int readMaskBit(std::int64_t bit, Mask&& mask, double& value) {
  // Also keeps the shift below defined, since shifting a 32-bit value by 32 or more is not. The
  // caller's value stays unchanged.
  if (bit < 0 || bit > 31) return ns::ErrCode_Success;
  const std::uint32_t m = mask();
  value = ((m >> bit) & 1u) != 0 ? 1.0 : 0.0;
  return ns::ErrCode_Success;
}

// ---- listings --------------------------------------------------------------------------

class Lister {
 public:
  // Keeps references, so service, impl and list must outlive the Lister. Entries are appended;
  // what the list already holds stays.
  Lister(ServiceInterface& service, ServiceInterface::Impl& impl, bool withValues,
         std::vector<ns::RobotIoDesc>& list)
      : service_(service), impl_(impl), withValues_(withValues), list_(list) {}

  // Appends the entries of one board kind; a failed count ends the kind
  // silently.
  void listKind(int kind) {
    using Io = kesh::common_interface::IoControl;
    switch (kind) {
      case kConfigurableDI:
        // The configurable inputs are bounded by the output count.
        configurableGroup(kind, "SI");
        // The number of input links is asked from the controller, while the outputs use a fixed
        // number. Index 4 becomes CI10 at address 20.
        group(kind, &Io::getStaticLinkInputNum, kStaticLinkBase,
              [](int i) { return staticLinkName('I', i); });
        break;
      case kConfigurableDO:
        configurableGroup(kind, "SO");
        for (int i = 0; i < kStaticLinkOutputEntries; ++i) {
          emit(kind, staticLinkName('O', i), kStaticLinkBase + i);
        }
        break;
      case kStandardDI:
        group(kind, &Io::getStandardDigitalInputNum, 0,
              [kind](int i) { return standardName(kind, i); });
        break;
      case kStandardDO:
        group(kind, &Io::getStandardDigitalOutputNum, 0,
              [kind](int i) { return standardName(kind, i); });
        break;
      case kStandardAI:
        group(kind, &Io::getStandardAnalogInputNum, 0,
              [kind](int i) { return standardName(kind, i); });
        break;
      case kStandardAO:
        group(kind, &Io::getStandardAnalogOutputNum, 0,
              [kind](int i) { return standardName(kind, i); });
        break;
      default:
        break;
    }
  }

 private:
  using CountFn = int (kesh::common_interface::IoControl::*)();

  // The count, or false when its request failed in any way (not reported).
  bool count(CountFn fn, int& n) {
    try {
      // The member pointer lets one function serve every group. The object returned by
      // getIoControl() lives until the end of this statement, so the raw pointer stays valid
      // during the call.
      n = (impl_.robot().getIoControl().get()->*fn)();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  // Entries while i is below a count asked before every entry and once more
  // after the last; false when a count failed.
  template <typename NameOf>
  bool group(int kind, CountFn fn, int base, NameOf nameOf) {
    // The constant caps the group even if the controller reports more. Below the cap, n entries
    // cost n + 1 count requests: 8 entries ask 9 times.
    for (int i = 0; i < ServiceInterface::kMaxBoardIoGroupEntries; ++i) {
      int n = 0;
      // Entries appended before the failure stay in the list.
      if (!count(fn, n)) return false;
      if (i >= n) break;
      emit(kind, nameOf(i), base + i);
    }
    return true;
  }

  // The configurable group of kinds 0 and 1: a failed count counts as 0.
  void configurableGroup(int kind, const char* prefix) {
    using Io = kesh::common_interface::IoControl;
    (void)group(kind, &Io::getConfigurableDigitalOutputNum, 0,
                [prefix](int i) { return prefix + twoDigit(i); });
  }

  // The value is read by name, not by the address given here, so both must mean the same point:
  // SI10 is stored with address 8 and resolves to 8 again.
  void emit(int kind, const std::string& name, int address) {
    ns::RobotIoDesc entry{};  // label all zero
    entry.type = static_cast<ns::RobotIoType>(kind);
    copyText(entry.name, name);
    entry.address = address;
    if (withValues_) {
      entry.value = 0.0;
      // Its answer is not looked at: a point that reads nothing keeps 0.0.
      (void)service_.robotServiceGetBoardIOStatus(entry.type, name, entry.value);
    } else {
      // Marks an entry whose value was not asked for, as opposed to the 0.0 of a point that read
      // nothing.
      entry.value = -1.0;
    }
    list_.push_back(entry);
  }

  ServiceInterface& service_;
  ServiceInterface::Impl& impl_;
  bool withValues_;
  std::vector<ns::RobotIoDesc>& list_;
};

int listBoardIo(ServiceInterface& service, ServiceInterface::Impl& impl,
                const std::vector<ns::RobotIoType>& kinds, std::vector<ns::RobotIoDesc>& list,
                bool withValues) {
  int answer = ns::ErrCode_Success;
  Lister lister(service, impl, withValues, list);
  for (const ns::RobotIoType kind : kinds) {
    if (!isBoardKind(kind)) {
      // Remembered, not returned: with an unknown kind between two good ones, both good kinds are
      // listed and the answer is still ParamError. Failed counts do not change the answer.
      answer = ns::ErrCode_ParamError;
      continue;
    }
    lister.listKind(kind);
  }
  return answer;
}

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): the installed header's signature
int ServiceInterface::robotServiceGetBoardIOStatus(std::vector<ns::RobotIoType> kinds,
                                                   std::vector<ns::RobotIoDesc>& list) {
  return listBoardIo(*this, *impl_, kinds, list, true);
}

int ServiceInterface::robotServiceGetBoardIOConfig(const std::vector<ns::RobotIoType>& kinds,
                                                   std::vector<ns::RobotIoDesc>& list) {
  // Asks for counts only, no point values.
  return listBoardIo(*this, *impl_, kinds, list, false);
}

int ServiceInterface::robotServiceGetBoardIOStatus(ns::RobotIoType kind, int address,
                                                   double& value) {
  // Tested before underConvention, so a wrong kind is refused even without login.
  if (!isBoardKind(kind)) return ns::ErrCode_ParamError;
  return underConvention([&]() -> int {
    auto io = impl_->robot().getIoControl();
    switch (kind) {
      case kConfigurableDI:
      case kConfigurableDO: {
        const bool in = kind == kConfigurableDI;
        // A lambda because the count is requested anew each time it is called.
        auto configurable = [&] {
          return in ? io->getConfigurableDigitalInputNum() : io->getConfigurableDigitalOutputNum();
        };
        // Below the configurable count the address is the bit number itself. A negative address
        // also comes here and reads nothing in readMaskBit.
        if (address < configurable()) {
          return readMaskBit(
              address,
              [&] {
                return in ? io->getConfigurableDigitalInputs()
                          : io->getConfigurableDigitalOutputs();
              },
              value);
        }
        // 64-bit, so that adding the two counts cannot overflow an int.
        const std::int64_t first = configurable();
        const std::int64_t second = in ? io->getStaticLinkInputNum() : io->getStaticLinkOutputNum();
        // With 16 configurable points and 14 links, address 20 is below 30 and reads link bit 4,
        // the point named CI10 or CO10.
        if (address < first + second) {
          return readMaskBit(
              std::int64_t{address} - kStaticLinkBase,
              [&] { return in ? io->getStaticLinkInputs() : io->getStaticLinkOutputs(); }, value);
        }
        return ns::ErrCode_Success;  // past both groups: nothing to read
      }
      case kStandardDI:
        // Unlike the configurable kinds, an address at or past the count is an error here, and
        // value stays untouched.
        if (address >= io->getStandardDigitalInputNum()) return ns::ErrCode_ParamError;
        value = io->getStandardDigitalInput(address) ? 1.0 : 0.0;
        return ns::ErrCode_Success;
      case kStandardDO:
        if (address >= io->getStandardDigitalOutputNum()) return ns::ErrCode_ParamError;
        value = io->getStandardDigitalOutput(address) ? 1.0 : 0.0;
        return ns::ErrCode_Success;
      case kStandardAI:
        if (address >= io->getStandardAnalogInputNum()) return ns::ErrCode_ParamError;
        value = io->getStandardAnalogInput(address);
        return ns::ErrCode_Success;
      default:  // kStandardAO
        if (address >= io->getStandardAnalogOutputNum()) return ns::ErrCode_ParamError;
        value = io->getStandardAnalogOutput(address);
        return ns::ErrCode_Success;
    }
  });
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the installed header's signature
int ServiceInterface::robotServiceGetBoardIOStatus(ns::RobotIoType kind, std::string name,
                                                   double& value) {
  if (!isBoardKind(kind)) return ns::ErrCode_ParamError;
  const NameAddress point = addressOfName(kind, name);
  if (point.rule == NameRule::Refused) return ns::ErrCode_ParamError;
  // The by-address answer is dropped, so Success says only that the name was accepted; after a
  // failed read value keeps what the caller put in.
  if (point.rule == NameRule::Address) {
    (void)robotServiceGetBoardIOStatus(kind, point.address, value);
  }
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceSetBoardIOStatus(ns::RobotIoType kind, int address,
                                                   double value) {
  // Only standard outputs can be written; configurable ones are refused before any request.
  if (kind != kStandardDO && kind != kStandardAO) return ns::ErrCode_ParamError;
  return underConvention([&]() -> int {
    auto io = impl_->robot().getIoControl();
    if (kind == kStandardDO) {
      (void)io->setStandardDigitalOutput(address, value != 0.0);  // NaN switches on
    } else {
      (void)io->setStandardAnalogOutput(address, value);
    }
    return ns::ErrCode_Success;
  });
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the installed header's signature
int ServiceInterface::robotServiceSetBoardIOStatus(ns::RobotIoType kind, std::string name,
                                                   double value) {
  // Repeated here because the answer of the by-address overload is dropped below and could not
  // report a wrong kind.
  if (kind != kStandardDO && kind != kStandardAO) return ns::ErrCode_ParamError;
  const NameAddress point = addressOfName(kind, name);
  // Stricter than the read by name: a name without an address is an error here too.
  if (point.rule != NameRule::Address) return ns::ErrCode_ParamError;
  (void)robotServiceSetBoardIOStatus(kind, point.address, value);
  return ns::ErrCode_Success;
}
