#pragma once
// Reading a quoted text out of a line of a list file. Any thread.
namespace rx {

// Copies the characters after the first double quote of `text`, up to the
// next one or the end, into the buffer (at most size - 1 of them; nothing
// for size 1) and terminates it. Returns where a reader goes on: two past
// the closing quote (past it and its separator), never beyond the text's
// terminating zero. Without a quote the buffer is empty and the result the
// text's length.
int ReadQuotedString(const char* text, char* buffer, int size);

}  // namespace rx
