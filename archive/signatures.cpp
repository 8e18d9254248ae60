// The ZIP record signatures. The image holds each one without its leading 'P', so that none of
// the seven four-byte signatures occurs whole in the stub (a scanner looking for an archive in
// the file must find only the appended one); CompleteSignatures writes the 'P' at start-up.
#include "archive/record_walker.h"

uint8_t LocalHeaderSignature[5] = {0, 'K', 0x03, 0x04, 0};
uint8_t CentralHeaderSignature[5] = {0, 'K', 0x01, 0x02, 0};
uint8_t EndRecordSignature[5] = {0, 'K', 0x05, 0x06, 0};
uint8_t SpanningSignature[5] = {0, 'K', 0x07, 0x08, 0};
uint8_t OneDiskSpanMarker[5] = {0, 'K', '0', '0', 0};
uint8_t Zip64EndRecordSignature[5] = {0, 'K', 0x06, 0x06, 0};
uint8_t Zip64LocatorSignature[5] = {0, 'K', 0x06, 0x07, 0};

void CompleteSignatures() {
    LocalHeaderSignature[0] = 'P';
    CentralHeaderSignature[0] = 'P';
    EndRecordSignature[0] = 'P';
    SpanningSignature[0] = 'P';
    OneDiskSpanMarker[0] = 'P';
    Zip64EndRecordSignature[0] = 'P';
    Zip64LocatorSignature[0] = 'P';
}
