#pragma once

// The plain C interface of the transfer library libKXOrder.so, loaded by the
// program at run time. Every text is UTF-8. Booleans are int: 0 is false.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Appends one progress line to the caller's information list. May be called
// from the thread that called the export; the caller forwards it.
typedef void (*KxInfoLine)(void *context, const char *line);

// Fetches the distributor's packages into the working folders. ids points at
// the sub-customer list, lastIndex is the index of its last element.
typedef int (*KxGetFtpFiles)(KxInfoLine info, void *context, const int32_t *ids, int32_t lastIndex, int invoices,
                             int passive);
// Uploads the outgoing package of the orders folder, then deletes it.
typedef int (*KxPutFtpFiles)(KxInfoLine info, void *context, int passive);

// With abort != 0 ends a running call at once, from any thread: the call
// returns false and leaves everything as after a failed transfer. Every later
// call ends the same way until the flag is cleared with 0. Libraries before
// it do not have it.
typedef void (*KxAbortFtp)(int abort);

// Connects to the exchange server and lists its root folder, with url, user
// and password as given (UTF-8; NULL takes the one of KXOrder.ini). Returns 1
// when connected, 0 on failure, 2 when the key of an SFTP server is not in
// the known_hosts file yet: its SHA256 fingerprint is then written into
// `fingerprint` (at most fingerprintSize bytes with the closing zero). With
// trustFingerprint equal to the fingerprint of the key the server presents,
// an unknown key is added to the file and the connection goes on.
typedef int (*KxCheckFtpServer)(KxInfoLine info, void *context, const char *url, const char *user, const char *password,
                                int passive, const char *trustFingerprint, char *fingerprint, int fingerprintSize);

#define KX_GET_FTP_FILES "InternalGetFTPFiles"
#define KX_PUT_FTP_FILES "InternalPutFTPFiles"
#define KX_ABORT_FTP "InternalAbortFTP"
#define KX_CHECK_FTP_SERVER "InternalCheckFTPServer"

#ifdef __cplusplus
}
#endif
