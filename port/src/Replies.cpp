/*
 * Keeps a first-in, first-out queue of replies for each channel name, shared by the whole process
 * under one mutex. A push appends at the back and a pop takes from the front, so replies leave a
 * channel in the order they came. The first push makes a channel; until then it counts as empty.
 */
#include "zktport/Replies.h"

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace {

struct Queued {
    int32_t value;
    std::string text;
};

struct ReplyTable {
    std::mutex lock;
    std::map<std::string, std::deque<Queued>> channels;
};

// The table is never destroyed, so a call made while static objects are torn down still finds it.
ReplyTable& Table() {
    static ReplyTable* table = new ReplyTable;
    return *table;
}

} // namespace

extern "C" int zkt_PushReply(const char* channel, int32_t value, const char* text) {
    if (!channel)
        return 0;
    const size_t length = text ? std::strlen(text) : 0;
    // The terminator needs a byte too, so a text holds at most ZKT_REPLY_TEXT_MAX - 1 bytes.
    if (length >= ZKT_REPLY_TEXT_MAX)
        return 0;
    ReplyTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.channels[channel].push_back(Queued{value, std::string(text ? text : "", length)});
    return 1;
}

extern "C" int zkt_PopReply(const char* channel, ZktReply* out) {
    Queued reply{0, std::string()};
    bool found = false;
    if (channel) {
        ReplyTable& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.channels.find(channel);
        if (it != table.channels.end() && !it->second.empty()) {
            reply = std::move(it->second.front());
            it->second.pop_front();
            found = true;
        }
    }
    // With nothing queued the caller still gets value 0 and an empty text; with a null out a
    // waiting reply is dropped.
    if (out) {
        out->value = reply.value;
        std::memcpy(out->text, reply.text.c_str(), reply.text.size() + 1);
    }
    return found ? 1 : 0;
}

extern "C" size_t zkt_PendingReplies(const char* channel) {
    if (!channel)
        return 0;
    ReplyTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.channels.find(channel);
    return it == table.channels.end() ? 0 : it->second.size();
}

extern "C" void zkt_ClearReplies(const char* channel) {
    ReplyTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (channel)
        table.channels.erase(channel);
    else
        table.channels.clear();
}
