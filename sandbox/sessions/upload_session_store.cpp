// upload_session_store.cpp - the resumable upload sessions the emulated services hand out: how
// long each file is, how many of its bytes arrived, and where they are kept (thread-safe).
#include "sandbox/sessions/upload_session_store.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "sandbox/server/body_file.h"

namespace onlineupload::sandbox {
namespace {

constexpr size_t kCopyPiece = 1 << 20;

std::string RandomToken() {
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string token(24, 'x');
  for (char& c : token) c = kAlphabet[generator() % (sizeof kAlphabet - 1)];
  return token;
}

// The bytes of the body that arrived, wherever the server kept them.
uint64_t ArrivedLength(const Request& request) {
  return request.bodyFile ? request.bodyFile->Size() : request.body.size();
}

bool CopyArrived(const Request& request, std::ofstream& out) {
  if (!request.bodyFile)
    return static_cast<bool>(
        out.write(request.body.data(), static_cast<std::streamsize>(request.body.size())));
  std::string piece;
  for (uint64_t at = 0; at < request.bodyFile->Size(); at += piece.size()) {
    if (!request.bodyFile->ReadAt(at, kCopyPiece, piece) || piece.empty()) return false;
    if (!out.write(piece.data(), static_cast<std::streamsize>(piece.size()))) return false;
  }
  return true;
}

}  // namespace

UploadSessionStore::UploadSessionStore(std::string directory) : directory(std::move(directory)) {
  std::error_code ignored;
  std::filesystem::create_directories(this->directory, ignored);
}

std::string UploadSessionStore::Create(uint64_t length) {
  std::lock_guard<std::mutex> lock(mutex);
  UploadSessionState state;
  state.id = std::to_string(++created) + RandomToken();
  state.length = length;
  state.filePath = directory + "/" + state.id + ".part";
  std::ofstream(state.filePath, std::ios::binary | std::ios::trunc);
  sessions.emplace(state.id, state);
  return state.id;
}

std::optional<UploadSessionState> UploadSessionStore::Find(std::string_view id) const {
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = sessions.find(id);
  if (found == sessions.end()) return std::nullopt;
  return found->second;
}

UploadSessionStore::Append UploadSessionStore::Check(std::string_view id, uint64_t at,
                                                     uint64_t length, UploadSessionState*& state) {
  const auto found = sessions.find(id);
  if (found == sessions.end()) return Append::kUnknown;
  state = &found->second;
  if (state->gone) return Append::kGone;
  if (at != state->offset) return Append::kWrongOffset;
  if (length > state->length - state->offset) return Append::kTooLong;
  return Append::kDone;
}

UploadSessionStore::Append UploadSessionStore::AppendBody(std::string_view id, uint64_t at,
                                                          const Request& request) {
  std::lock_guard<std::mutex> lock(mutex);
  UploadSessionState* state = nullptr;
  const uint64_t length = ArrivedLength(request);
  const Append checked = Check(id, at, length, state);
  if (checked != Append::kDone) return checked;
  std::ofstream out(state->filePath, std::ios::binary | std::ios::app);
  if (!CopyArrived(request, out) || !out.flush()) return Append::kFailed;
  state->offset += length;
  return Append::kDone;
}

UploadSessionStore::Append UploadSessionStore::AppendBytes(std::string_view id, uint64_t at,
                                                           std::string_view bytes) {
  Request request;
  request.body = std::string(bytes);
  return AppendBody(id, at, request);
}

bool UploadSessionStore::Forget(std::string_view id) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = sessions.find(id);
  if (found == sessions.end()) return false;
  found->second.gone = true;
  return true;
}

}  // namespace onlineupload::sandbox
