// upload_request.cpp - one multipart POST: address, form fields, file parts and extra header lines.
#include "net/upload_request.h"

#include "net/url_cracker.h"

namespace onlineupload {

bool UploadRequest::SetAddress(std::u16string_view url) {
  std::optional<CrackedUrl> cracked = CrackUrl(url);
  if (!cracked) return false;
  if (cracked->scheme != u"http" && cracked->scheme != u"https") return false;
  if (cracked->port != 80 && cracked->port != 443) return false;
  if (!cracked->userName.empty() || !cracked->password.empty()) return false;
  host = cracked->hostName;
  path = cracked->urlPath;
  port = cracked->port;
  query = cracked->extraInfo;
  return true;
}

void UploadRequest::AddFilePart(std::u16string_view fieldName, std::u16string_view filePath,
                                std::u16string_view contentType) {
  fileParts.push_back(FilePart{std::u16string(fieldName), std::u16string(filePath),
                               std::u16string(contentType)});
}

void UploadRequest::AddFormField(std::string_view name, std::string_view value) {
  formFields.push_back(FormField{std::string(name), std::string(value)});
}

void UploadRequest::AddHeaderLine(std::u16string_view line) {
  headerLines.emplace_back(line);
}

}  // namespace onlineupload
