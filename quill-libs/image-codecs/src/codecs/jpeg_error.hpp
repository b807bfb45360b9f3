#pragma once
// libjpeg's error handler for both directions: the message is kept and control jumps back to the guarded call.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace image_codecs::jpeg {

struct ErrorMgr {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

inline void on_error(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorMgr*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

}  // namespace image_codecs::jpeg
