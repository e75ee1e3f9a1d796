#pragma once

// The devices that make a command faster at the cost of plain code can each be turned off, for
// a test or a bug hunt: TARVOLIN_SPEED_DEVICES_OFF names them, separated by commas, or says
// "all". A device turned off leaves the plain way in its place; what is done stays the same.
namespace SpeedDevices {

enum class Device
{
    // Project files read on zlib alone where that is sure to answer as libzip would.
    PlainZipReader,
    // Table documents in the form this program writes read without the full XML reader.
    CompactMarkup,
    // A large batch's folders read once for their names, instead of a question per name.
    FolderNames,
};

// Whether the device is on, as the environment says at the question.
bool isOn(Device device);

// The name the environment variable uses for the device.
const char* nameOf(Device device);

} // namespace SpeedDevices
