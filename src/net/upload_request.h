// upload_request.h - one multipart POST: address, form fields, file parts and extra header lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace onlineupload {

struct FilePart {
  std::u16string fieldName;
  std::u16string filePath;  // read from; its last component is sent as the part's filename
  std::u16string contentType;
};

struct FormField {
  std::string name;
  std::string value;  // sent byte for byte; the caller picks the encoding
};

class UploadRequest {
 public:
  static constexpr uint32_t kInitialRateEstimate = 5600;  // bytes per half-second tick

  // Splits an http or https address on port 80 or 443 without user name or password; false
  // leaves the record unchanged.
  bool SetAddress(std::u16string_view url);
  void AddFilePart(std::u16string_view fieldName, std::u16string_view filePath,
                   std::u16string_view contentType);
  void AddFormField(std::string_view name, std::string_view value);
  void AddHeaderLine(std::u16string_view line);
  void ClearFileParts() { fileParts.clear(); }
  void ClearFormFields() { formFields.clear(); }
  void ClearHeaderLines() { headerLines.clear(); }

  std::u16string host;
  std::u16string path;
  std::u16string query;  // with its leading "?" and any fragment, not decoded
  std::vector<FilePart> fileParts;
  std::vector<FormField> formFields;
  std::vector<std::u16string> headerLines;  // sent in the part headers' code page
  uint32_t port = 0;  // 0 until an address is accepted: such a request fails to connect
  uint32_t rateEstimate = kInitialRateEstimate;
};

}  // namespace onlineupload
