// A scriptable host for engine tests: fields, aspect, quality and progress
// answers are set by the test; alerts and progress calls are recorded.
#pragma once

#include "image/PixWorld.h"
#include "jobs/BankQueue.h"
#include "jobs/Host.h"

#include <deque>
#include <utility>
#include <vector>

class TestHost : public zkt::Host {
public:
    // Frame extents (GetAspectX/Y).
    float fAspectX = 640.0f;
    float fAspectY = 480.0f;
    float fFPS = 30.0f;
    // Field queries.
    bool fFieldRendering = false;
    bool fField2 = false;
    bool fFieldDoubled = false;
    bool fReservedFieldQuery = false;
    int fFieldQueries = 0; // how many of the four field queries were asked
    zkt::RenderQuality fQuality = 2;
    bool fCanMP = true;
    bool fCanChangeDuration = false;
    bool fSetUp = false;
    // Answers of ProgressReport, taken in turn; false once they run out.
    std::deque<bool> fProgressAnswers;
    std::vector<std::pair<SInt32, SInt32>> fProgressCalls;
    std::vector<SInt16> fAlerts;

    SInt16 GetDefInterpolation() override { return 4; }
    float GetAspectX() override { return fAspectX; }
    float GetAspectY() override { return fAspectY; }
    float GetFPS() override { return fFPS; }
    bool CanDownsampleSource() override { return false; }
    bool GetDownsampleRatios(SInt32*, UInt32*, SInt32*, UInt32*) override { return false; }
    bool GetSource(SInt32, zkt::XGWorld&) override { return false; }
    bool GetDestination(zkt::XGWorld&) override { return false; }
    bool GetFieldRendering() override {
        ++fFieldQueries;
        return fFieldRendering;
    }
    bool IsField2() override {
        ++fFieldQueries;
        return fField2;
    }
    bool IsFieldDoubled() override {
        ++fFieldQueries;
        return fFieldDoubled;
    }
    bool ReservedFieldQuery() override {
        ++fFieldQueries;
        return fReservedFieldQuery;
    }
    float GetFrameRate() override { return fFPS; }
    SInt32 GetEditorWord() override { return 0; }
    SInt32 GetVideoFormat() override { return ZKT_FOURCC('F', 'r', 'a', 'm'); }
    bool CanChangeDuration() override { return fCanChangeDuration; }
    bool CanMP() override { return fCanMP; }
    bool LoadImage(SInt32, SInt32, zkt::XGWorld&) override { return false; }
    zkt::RenderQuality GetQuality() override { return fQuality; }
    // Like an effect host, it never reports while queue jobs run, so jobs
    // on worker threads leave the records alone.
    bool ProgressReport(SInt32 done, SInt32 total) override {
        if (zkt::BankQueue::IsRunningMPTasks())
            return false;
        fProgressCalls.emplace_back(done, total);
        if (fProgressAnswers.empty())
            return false;
        bool answer = fProgressAnswers.front();
        fProgressAnswers.pop_front();
        return answer;
    }
    SInt16 ReportError() override { return GetErrorStatus(); }
    void PostAlert(SInt16 alertNumber) override { fAlerts.push_back(alertNumber); }
    bool IsSetUp() override { return fSetUp; }

    // Shows the world's pixels as the destination frame.
    void SetDestination(const zkt::PixWorld& world) { DestFrame() = world; }
};
