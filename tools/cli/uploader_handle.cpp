// uploader_handle.cpp - one uploader from the library's exports, with the user's own client
// credentials applied, released with its service's Release export.
#include "uploader_handle.h"

#include <cstdlib>
#include <vector>

#include "api_choice.h"
#include "failure.h"

namespace cli {
namespace {

std::string Chosen(const std::string& given, const std::string& variable) {
  if (!given.empty()) return given;
  const char* value = std::getenv(variable.c_str());
  return value != nullptr ? value : "";
}

// The library answers a generation setting it does not know with an uploader that fails every
// operation; say which setting it was before making one.
IOnlineUploader* Created(const ServiceInfo& service, UploadProgress& sink) {
  CheckApiSetting(service.name);
  return service.create(&sink);
}

}  // namespace

UploaderHandle::UploaderHandle(const ServiceInfo& service, UploadProgress& sink,
                               const ClientCredentials& credentials)
    : service(service), uploader(Created(service, sink)) {
  if (uploader == nullptr)
    throw Failure(std::string("cannot create the ") + service.title + " uploader");
  const std::string id = Chosen(credentials.id, ClientIdVariable(service));
  const std::string secret = Chosen(credentials.secret, ClientSecretVariable(service));
  if (!id.empty()) uploader->SetClientId(ToWide(id).c_str());
  if (!secret.empty()) uploader->SetClientSecret(ToWide(secret).c_str());
}

UploaderHandle::~UploaderHandle() { service.release(uploader); }

std::string ReadResponse(IOnlineUploader& uploader) {
  uint32_t size = 0;
  uploader.GetResponse(nullptr, &size);
  if (size <= 1) return "";
  std::vector<char> text(size, 0);
  uploader.GetResponse(text.data(), &size);
  return std::string(text.data());
}

}  // namespace cli
