// A meeting point for worker threads that fails instead of hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class Rendezvous {
public:
    explicit Rendezvous(int parties) : fParties(parties) {}

    // Waits until all parties have arrived; false when they did not within
    // the time limit (too few threads to meet).
    bool Arrive() {
        std::unique_lock<std::mutex> lock(fLock);
        if (++fArrived >= fParties) {
            fAllHere.notify_all();
            return true;
        }
        return fAllHere.wait_for(lock, std::chrono::seconds(10),
                                 [this] { return fArrived >= fParties; });
    }

private:
    std::mutex fLock;
    std::condition_variable fAllHere;
    int fParties;
    int fArrived = 0;
};
