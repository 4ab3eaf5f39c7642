// An effect that draws a "Filter Disabled" card in place of its picture
// notes it here (one note for the process, whichever module draws), so that
// the host can tell the user why and how to get the effect back.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Records why the effect is disabled and what turns it back on; a later
// note replaces an earlier one. Null strings count as empty.
void zkt_note_disabled_render(const char* reason, const char* remedy);

// Takes the note, if there is one since the last take: copies its reason
// and remedy (each terminated, cut to its buffer's size) and answers 1;
// 0 when there is none.
int zkt_take_disabled_render(char* reason, size_t reasonSize, char* remedy, size_t remedySize);

#ifdef __cplusplus
}
#endif
