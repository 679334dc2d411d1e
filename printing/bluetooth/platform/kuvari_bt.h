#pragma once
// The Bluetooth platform layer: plain C functions over integers, byte buffers
// and NUL-terminated UTF-8 text. One RFCOMM connection per process. Every
// function returns a status or a count and never throws.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct kuvari_bt_device {
  char address[32];   // NUL-terminated, at most 31 bytes
  char name[256];     // NUL-terminated, at most 255 bytes; the address when the name is unknown
  int32_t paired;     // 0 or 1
  int32_t connected;  // 0 or 1: a baseband connection exists
} kuvari_bt_device;

enum {
  KUVARI_BT_OK = 0,
  KUVARI_BT_ERR_INVALID = -1,     // null/empty argument, no such device, not connected
  KUVARI_BT_ERR_CONNECTION = -2,  // baseband connection failed; write failed
  KUVARI_BT_ERR_NOT_PAIRED = -3,  // pair: connected but still not paired
  KUVARI_BT_ERR_NO_CHANNEL = -3,  // connect: no RFCOMM channel opened
  KUVARI_BT_ERR_WRITE = -2,       // write: a chunk was refused
};

// 1 when the default host controller exists and is powered on, else 0.
int kuvari_bt_adapter_powered(void);

// Records filled, at most `capacity`; -1 for a null array or capacity <= 0.
int kuvari_bt_list_paired(kuvari_bt_device* out, int capacity);
int kuvari_bt_list_discovered(kuvari_bt_device* out, int capacity);

// 0 when the inquiry started, -1 otherwise.
int kuvari_bt_scan_start(void);
// Always 0; the discovered list is kept.
int kuvari_bt_scan_stop(void);

// 0 paired, -1 no such device, -2 connection failed, -3 connected but not paired.
int kuvari_bt_pair(const char* address);
// On the worker. 0 connected, -1 no such device, -2 no baseband link, -3 no channel opened.
int kuvari_bt_connect(const char* address);
// On the worker. Always 0.
int kuvari_bt_disconnect(void);

// 1 when a current channel exists and is open.
int kuvari_bt_is_connected(void);
// 0 and the current channel's device address; -1 without channel or buffer.
int kuvari_bt_connected_address(char* out, size_t size);

// On the worker. The whole length, -1 for no bytes or no open channel, -2 when a chunk failed.
int kuvari_bt_write(const uint8_t* bytes, size_t length);

// On the worker. Sends the printer the four real-time status requests (DLE EOT
// 1…4) and waits at most `timeout_ms` for its answer bytes, one per request.
// The number of bytes received into `answers` (0 to 4: 0 is a printer that does
// not answer), -1 without an open channel or buffer, -2 when the request could
// not be sent.
int kuvari_bt_request_status(uint8_t* answers, size_t size, int timeout_ms);

// Runs `block(context)` on the worker thread and returns its result.
int kuvari_bt_run_on_worker(int (*block)(void* context), void* context);

#ifdef __cplusplus
}
#endif
