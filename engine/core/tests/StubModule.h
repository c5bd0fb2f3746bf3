// A module for GameCore tests: configurable id, name, result of Initialize and
// what Process does; it records what it handles into a shared trace.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/BaseModule.h"

namespace enginetest {

// Lets a test script a module through public fields and callbacks, then read back what happened to
// it. Process and HandleMessage append to a trace that several stubs can share, which gives one
// order of events across modules. The stub does not own the trace, so it must outlive the stub's
// last call.
struct Trace {
    std::vector<std::string> events;
    void Add(std::string s) { events.push_back(std::move(s)); }
};

class StubModule : public BaseModule {
public:
    StubModule(int id, const char* name, Trace* trace = nullptr) : m_id(id), m_name(name), m_trace(trace) {}
    ~StubModule() override {
        if (destroyed) *destroyed = true;
    }

    int Initialize() override {
        ++initCalls;
        return initResult;
    }
    int Release() override {
        ++releaseCalls;
        return 1;
    }
    int Process() override {
        ++processCalls;
        if (m_trace) m_trace->Add(m_name + ".process");
        // Draining comes after the trace entry and before onProcess, so messages handled here are
        // already in handled when the callback runs.
        if (drains) DrainQueue();
        if (onProcess) onProcess(*this);
        return 1;
    }
    int GetModuleId() override { return m_id; }
    const char* GetModuleName() override { return m_name.c_str(); }
    int HandleMessage(DWORD code, uintptr_t p1, uintptr_t p2) override {
        handled.push_back(MsgRecord{static_cast<DWORD>(m_id), code, p1, p2});
        if (m_trace) m_trace->Add(m_name + "." + std::to_string(code));
        // A set callback decides the result and handleResult is ignored; the message is recorded
        // beforehand, so the callback finds it at handled.back().
        if (onHandle) return onHandle(code, p1, p2);
        return handleResult;
    }
    unsigned int GetQueueLimit() override { return queueLimit ? queueLimit : BaseModule::GetQueueLimit(); }

    int initResult = 1;
    int handleResult = 10000;
    bool drains = true;
    unsigned int queueLimit = 0;
    int initCalls = 0, releaseCalls = 0, processCalls = 0;
    bool* destroyed = nullptr;
    std::vector<MsgRecord> handled;
    std::function<void(StubModule&)> onProcess;
    std::function<int(DWORD, uintptr_t, uintptr_t)> onHandle;

private:
    int m_id;
    std::string m_name;
    Trace* m_trace;
};

}  // namespace enginetest
