// Scripted replies for the user interface that a headless process cannot
// show: popup menus, dialogs, message boxes and file dialogs take their
// answer from here. Each channel is a first-in first-out queue; a consumer
// that finds its channel empty answers as if the user had cancelled.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Channels in use. The value of a popup menu reply is the command ID the
// user chose (0 dismisses the menu).
#define ZKT_REPLY_POPUP_MENU "popup-menu"

#define ZKT_REPLY_TEXT_MAX 4096

typedef struct ZktReply {
    int32_t value;
    char text[ZKT_REPLY_TEXT_MAX]; // zero-terminated, empty when none was given
} ZktReply;

// Queues a reply; text may be null. Answers 0 (and queues nothing) for a
// null channel or a text of ZKT_REPLY_TEXT_MAX bytes or more.
int zkt_PushReply(const char* channel, int32_t value, const char* text);

// Takes the oldest reply of the channel into out: 1 when there was one,
// 0 when the channel was empty (out is then value 0, empty text).
int zkt_PopReply(const char* channel, ZktReply* out);

size_t zkt_PendingReplies(const char* channel);

// Drops the channel's replies; a null channel drops every channel's.
void zkt_ClearReplies(const char* channel);

#ifdef __cplusplus
}
#endif
