// The one report of a failed archive read: MSG_READ_ERROR naming the self-extractor's own file
// (also when the read was on another disk's file), followed by " <code>".
#include "archive/archive_input.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/shared_state.h"

void ReadError(int code) {
    // SelfPath (260 characters at most) and the 66 characters of the text fit MessageBuffer.
    int length = wsprintfA(MessageBuffer, CatalogueText(MSG_READ_ERROR), SelfPath);
    wsprintfA(MessageBuffer + length, " <%d>", code);
    FatalError(MessageBuffer);
}
