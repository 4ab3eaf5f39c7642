// libzktport: the platform layers every engine and plug-in share.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

const char* zkt_port_version(void);

#ifdef __cplusplus
}
#endif
