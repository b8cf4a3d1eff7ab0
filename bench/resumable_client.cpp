// resumable_client.cpp - onlineupload-bench-resumable: sends one file to an upload session with the
// library's resumable engine (Google's dialect: one PUT with Content-Range when nothing fails),
// as a today's uploader does on its upload thread, and says whether the session took it.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/status.h"
#include "net/resumable_transfer.h"
#include "quiet_progress.h"

int main(int argc, char** argv) {
  if (argc != 5 || std::strcmp(argv[1], "--file") != 0 || std::strcmp(argv[3], "--url") != 0) {
    std::fprintf(stderr, "usage: onlineupload-bench-resumable --file PATH --url SESSION_URL\n");
    return 2;
  }
  onlineupload::UploadSession session;
  session.dialect = onlineupload::SessionDialect::kGoogle;
  session.url = argv[4];
  // The bench's paths are ASCII.
  for (const char* c = argv[2]; *c; ++c) session.filePath += static_cast<char16_t>(*c);
  QuietProgress sink;
  onlineupload::PostContext context(&sink);
  int32_t outcome[2] = {0, -1};
  const int32_t status = onlineupload::ResumableTransfer().Send(context, session, outcome);
  std::printf("status=0x%08X http=%d ok=%d\n", static_cast<unsigned>(status), outcome[1],
              status == onlineupload::kStatusOk && outcome[1] == 200 ? 1 : 0);
  return status == onlineupload::kStatusOk && outcome[1] == 200 ? 0 : 1;
}
