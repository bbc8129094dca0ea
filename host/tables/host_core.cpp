// The core table: atoms, callbacks, table lookup and exception frames, plus the
// bookkeeping every host operation goes through (call counts, raises on demand).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "host_internal.h"
#include "host_modules.h"
#include "host_selectors.h"

namespace orvane::host {
namespace {

struct Frame {
    void* frame;
    ACRestoreProc restore;
};

struct RaisePlan {
    std::string op;
    ASInt32 error = 0;
    long remaining = 0;   // 0: no plan
};

// Calls by the name's address: every call site passes a literal, and counting
// must not cost a string or a node per host call (a text export makes millions).
// A flat table with linear probing; the host has a few hundred operations.
class CallCounts {
public:
    long& operator[](const char* name) {
        size_t at = (reinterpret_cast<uintptr_t>(name) >> 3) & (kSlots - 1);
        for (size_t probe = 0; probe < kSlots; ++probe, at = (at + 1) & (kSlots - 1)) {
            Slot& slot = m_slots[at];
            if (slot.name == name) return slot.count;
            if (!slot.name) {
                slot.name = name;
                return slot.count;
            }
        }
        return m_overflow;   // more names than slots: counted together
    }
    template <typename F>
    void ForEach(F f) const {
        for (const Slot& slot : m_slots)
            if (slot.name) f(slot.name, slot.count);
    }
    void clear() {
        for (Slot& slot : m_slots) slot = Slot{};
        m_overflow = 0;
    }

private:
    static constexpr size_t kSlots = 2048;
    struct Slot {
        const char* name = nullptr;
        long count = 0;
    };
    Slot m_slots[kSlots];
    long m_overflow = 0;
};

struct CoreState {
    std::deque<std::string> atomNames;                    // atom n is atomNames[n - 1]
    std::unordered_map<std::string, ASAtom> atoms;
    std::vector<Frame> frames;
    ASInt32 errorCode = 0;
    CallCounts calls;
    long totalCalls = 0;
    RaisePlan plan;
};

CoreState& S() {
    static CoreState state;
    return state;
}

// The atom that names no string; every string gets a non-zero atom.
constexpr ASAtom kNullAtom = 0;

ASAtom AtomFromString(const char* text) {
    if (!text) return kNullAtom;
    auto found = S().atoms.find(text);
    if (found != S().atoms.end()) return found->second;
    if (S().atomNames.size() >= 0xFFFF) {
        Warn("the host has no atoms left");
        return kNullAtom;
    }
    S().atomNames.emplace_back(text);
    ASAtom atom = static_cast<ASAtom>(S().atomNames.size());
    S().atoms.emplace(text, atom);
    return atom;
}

ASBool AtomExistsForString(const char* text) {
    return text && S().atoms.count(text) ? 1 : 0;
}

const char* AtomGetString(ASAtom atom) {
    if (atom == kNullAtom || atom > S().atomNames.size()) return nullptr;
    return S().atomNames[atom - 1].c_str();
}

// A handle is the procedure itself, so the plug-in can call its own handles.
ASCallback CallbackCreate(ASExtension, void* proc) {
    return proc;
}

void CallbackDestroy(ASCallback) {}

HFT ExtensionMgrGetHFT(ASAtom name, ASUns32 version) {
    if (name == kNullAtom || name > S().atomNames.size()) return nullptr;
    return FindTable(S().atomNames[name - 1], version);
}

void PushExceptionFrame(void* frame, ACRestoreProc restore) {
    S().frames.push_back({frame, restore});
}

void PopExceptionFrame() {
    if (S().frames.empty()) {
        Warn("exception frame popped that was never pushed");
        return;
    }
    S().frames.pop_back();
}

ASInt32 GetErrorCode() {
    return S().errorCode;
}

void Raise(ASInt32 error) {
    RaiseError(error);
}

}  // namespace

void EnterOperation(const char* name) {
    CoreState& s = S();
    ++s.totalCalls;
    bool raise = false;
    {
        ++s.calls[name];
        if (s.plan.remaining > 0 && s.plan.op == name && --s.plan.remaining == 0) raise = true;
    }
    if (raise) RaiseError(s.plan.error);
}

void RaiseError(ASInt32 error) {
    CoreState& s = S();
    s.errorCode = error;
    if (s.frames.empty()) {
        std::fprintf(stderr, "orvane: host error %d raised with no exception frame\n",
                     static_cast<int>(error));
        std::abort();
    }
    // The restore procedure jumps back into the frame's setjmp; the frame
    // stays on the stack until its owner pops it.
    Frame top = s.frames.back();
    top.restore(top.frame);
    std::fprintf(stderr, "orvane: exception frame restore procedure returned\n");
    std::abort();
}

void RegisterCoreProcs() {
    Implement<op::ASRaise>(&Raise);
    Implement<op::ASPushExceptionFrame>(&PushExceptionFrame);
    Implement<op::ASPopExceptionFrame>(&PopExceptionFrame);
    Implement<op::ASGetErrorCode>(&GetErrorCode);
    Implement<op::ASAtomFromString>(&AtomFromString);
    Implement<op::ASAtomExistsForString>(&AtomExistsForString);
    Implement<op::ASAtomGetString>(&AtomGetString);
    Implement<op::ASCallbackCreate>(&CallbackCreate);
    Implement<op::ASCallbackDestroy>(&CallbackDestroy);
    Implement<op::ASExtensionMgrGetHFT>(&ExtensionMgrGetHFT);
}

void ResetCore() {
    CoreState& s = S();
    s.frames.clear();
    s.errorCode = 0;
    s.calls.clear();
    s.totalCalls = 0;
    s.plan = {};
    // Atoms stay: a plug-in linked into the process may hold them across hosts.
}

std::string AtomName(ASAtom atom) {
    if (atom == kNullAtom || atom > S().atomNames.size()) return "";
    return S().atomNames[atom - 1];
}

void RaiseInOperation(const std::string& op, ASInt32 error, int nth) {
    S().plan = {op, error, nth > 0 ? nth : 0};
}

long OperationCalls() { return S().totalCalls; }

long OperationCalls(const std::string& op) {
    // The same name may stand at several addresses (one literal per file).
    long total = 0;
    S().calls.ForEach([&](const char* name, long count) {
        if (op == name) total += count;
    });
    return total;
}

int ExceptionFrameDepth() { return static_cast<int>(S().frames.size()); }

}  // namespace orvane::host
