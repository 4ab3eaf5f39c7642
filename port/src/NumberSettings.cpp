/*
 * Reads whole-number settings from the environment and warns of those not used as given. The
 * reader only classifies the text and sets the count; the warner takes that reading and speaks
 * once per name in a process.
 */
#include "zktport/NumberSettings.h"

#include "zktport/Alerts.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

extern "C" ZktCountReading zkt_read_count_setting(const char* name, int64_t most, int64_t* count) {
    *count = 0;
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return kZktCountUnset;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(text, &end, 10);
    // Anything after the digits refuses the text: "8x" is no count, though " 8" reads as 8.
    if (end == text || *end != '\0' || n < 1)
        return kZktCountNoCount;
    // strtoll saturates on overflow, so with most at the type's maximum only ERANGE would show it.
    if (errno == ERANGE || n > most) {
        *count = most;
        return kZktCountPastMost;
    }
    *count = n;
    return kZktCountGiven;
}

extern "C" void zkt_warn_count_setting(const char* name, ZktCountReading reading, const char* past,
                                       const char* instead) {
    if (reading != kZktCountNoCount && reading != kZktCountPastMost)
        return;
    // Each setting is read on every call of its user.
    if (!zkt_first_telling(name))
        return;
    const char* text = std::getenv(name);
    const std::string words =
        std::string(name) + " is \"" + (text ? text : "") + "\", " +
        (reading == kZktCountNoCount ? "not a whole number of at least 1" : past) + "; " + instead;
    zkt_alert("Vornak FX", words.c_str(),
              kZktAlertBeep | kZktAlertIconWarning | kZktAlertHostMessage);
}

extern "C" int zkt_first_telling(const char* words) {
    static std::mutex lock;
    // Never destroyed, so that static destructors may still call this.
    static auto* told = new std::set<std::string>;
    std::lock_guard<std::mutex> hold(lock);
    return told->insert(words ? words : "").second ? 1 : 0;
}
