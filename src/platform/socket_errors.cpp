// Socket and resolver errors as the library's result codes 30 to 65 (29 for the rest).
#include "platform/tcp_socket.h"

#include <cerrno>
#include <netdb.h>

namespace vtdic::platform {
namespace {

struct ErrorRow {
  int error;
  int result;
};

// errno values first, resolver codes (negative) after them.
constexpr ErrorRow kErrors[] = {
    {EACCES, 30},       {EPERM, 30}, // firewall refusals report EPERM
    {EADDRINUSE, 31},   {EADDRNOTAVAIL, 32}, {EAFNOSUPPORT, 33},    {ECONNABORTED, 34},
    {ECONNREFUSED, 35}, {ECONNRESET, 36},    {EPIPE, 36}, // a send to a reset or closed peer
    {EDESTADDRREQ, 37}, {EFAULT, 38},        {EINPROGRESS, 39},     {EINTR, 40},
    {EINVAL, 41},       {EISCONN, 42},       {EMFILE, 43},          {ENFILE, 43},
    {EMSGSIZE, 44},     {ENETDOWN, 45},      {ENONET, 45},          {ENETRESET, 46},
    {ENETUNREACH, 47},  {ENOBUFS, 48},       {ENOMEM, 48},          {ENOTCONN, 49},
    {ENOTSOCK, 50},     {EBADF, 50},         {EOPNOTSUPP, 51},      {EPROTONOSUPPORT, 52},
    {EPROTOTYPE, 53},   {ESHUTDOWN, 54},     {ESOCKTNOSUPPORT, 55}, {ETIMEDOUT, 56},
    {EAGAIN, 57},       {EHOSTUNREACH, 65},  {EHOSTDOWN, 65},       {EAI_MEMORY, 48},
    {EAI_NONAME, 58},   {EAI_NODATA, 59},    {EAI_ADDRFAMILY, 59},  {EAI_FAIL, 60},
    {EAI_AGAIN, 63},
};

} // namespace

int SocketResult(int error) {
  if (error == 0)
    return 0;
  for (const ErrorRow &row : kErrors)
    if (row.error == error)
      return row.result;
  return 29;
}

} // namespace vtdic::platform
