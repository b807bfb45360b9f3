#include "doc/doc_error.hpp"

namespace doc {

std::string DocError::text() const {
  switch (kind) {
    case Kind::NoSuchLayer: return "no such layer `" + detail + "`";
    case Kind::NoSuchBlock: return "no such block `" + detail + "`";
    case Kind::NoSuchEntity: return "no such entity " + handle.debug();
    case Kind::Message: break;
  }
  return detail;
}

}  // namespace doc
