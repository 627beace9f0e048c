/* The serial-port library: connecting COM ports, their state, and data transfer through the
   reader thread (called as Fortran procedures). Included by vornmd.h. */
#ifndef VORNMD_SPORT_H
#define VORNMD_SPORT_H

#include <stdint.h>
#include <vornmd/abi.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Every routine returns 0 or a Windows system error code. Arguments are by reference; an
   optional one is absent when its address is null. A CHARACTER argument is followed by its
   length, by value. */

/* Line options of SPORT_CONNECT (0 or absent means SPORT_DEFAULT_OPTIONS). */
enum {
    SPORT_DROP_CR = 0x01,           /* input: carriage returns are dropped */
    SPORT_DROP_LF = 0x02,           /* input: line feeds are dropped */
    SPORT_LINE_ENDS_AT_CR = 0x04,   /* a line ends at CR (with the next: at CR LF) */
    SPORT_LINE_ENDS_AT_LF = 0x08,   /* a line ends at LF */
    SPORT_WRITE_CR = 0x10,          /* SPORT_WRITE_LINE appends CR */
    SPORT_WRITE_LF = 0x20,          /* SPORT_WRITE_LINE appends LF (after the CR) */
    SPORT_DEFAULT_OPTIONS = 0x17
};

/* Connection and configuration. */
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_CONNECT(const int32_t* port, const int32_t* options);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_RELEASE(const int32_t* port);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_GET_HANDLE(const int32_t* port, intptr_t* handle);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_GET_STATE(const int32_t* port, int32_t* baud,
                                                    int32_t* parity, int32_t* data_bits,
                                                    int32_t* stop_bits);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_SET_STATE(const int32_t* port, const int32_t* baud,
                                                    const int32_t* parity,
                                                    const int32_t* data_bits,
                                                    const int32_t* stop_bits);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_SHOW_STATE(const int32_t* port, const int32_t* level);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_GET_TIMEOUTS(const int32_t* port,
                                                       int32_t* read_interval,
                                                       int32_t* write_total_multiplier,
                                                       int32_t* write_total_constant);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_SET_TIMEOUTS(const int32_t* port,
                                                       const int32_t* read_interval,
                                                       const int32_t* write_total_multiplier,
                                                       const int32_t* write_total_constant);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_SPECIAL_FUNC(const int32_t* port, const int32_t* function);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_PURGE(const int32_t* port, const int32_t* flags);

/* Data transfer: writes wait until sent; reads take what the port's reader thread received. */
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_WRITE_DATA(const int32_t* port, const char* data,
                                                     int32_t data_length, int32_t* count);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_WRITE_LINE(const int32_t* port, const char* data,
                                                     int32_t data_length, int32_t* count);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_READ_DATA(const int32_t* port, char* buffer,
                                                    int32_t buffer_length, int32_t* count);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_READ_LINE(const int32_t* port, char* buffer,
                                                    int32_t buffer_length, int32_t* count);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_PEEK_DATA(const int32_t* port, int32_t* present,
                                                    int32_t* count);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_PEEK_LINE(const int32_t* port, int32_t* present,
                                                    int32_t* count);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_CANCEL_IO(const int32_t* port);

#ifdef __cplusplus
}
#endif

#endif
