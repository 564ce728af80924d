/*
 * Gives each failure of the patch engine its own positive integer, as compile-time constants that
 * can also serve as case labels. The values are distinct across all groups, so a number alone
 * identifies the failure. The groups interleave, however: 20836 belongs to the reader, 20837 to
 * the data files and 20876 to the reader again. A range test therefore can't tell which part
 * failed, and a new value has to be checked against the whole list, not just its own group.
 */
#pragma once
// Error codes of the patch reader, the applier, the data-file writes, the file operations, the
// installer threads and the file check.

namespace orvyn::patch {

// reader
inline constexpr int ERR_ZIP_SHORT_READ = 20600;
inline constexpr int ERR_ZIP_MAGIC_UNREADABLE = 20628;
inline constexpr int ERR_ZIP_MAGIC_WRONG = 20629;
inline constexpr int ERR_ZIP_FHDR_STEP = 20630;
inline constexpr int ERR_ZIP_FHDR_SLOT = 20631;
inline constexpr int ERR_ZIP_APLY_OPTION1_SLOT = 20635;
// The reader's numbers have gaps, such as 20637 and 20650, so codes can't be enumerated by
// counting from the first to the last.
inline constexpr int ERR_ZIP_APLY_DONE_SLOT = 20636;
inline constexpr int ERR_ZIP_BAD_BODY_CHUNK = 20638;
inline constexpr int ERR_ZIP_OPEN = 20639;
inline constexpr int ERR_ZIP_POSITION = 20640;
inline constexpr int ERR_ZIP_CRC_CHECK = 20641;
inline constexpr int ERR_ZIP_CRC_UNREADABLE = 20642;
inline constexpr int ERR_ZIP_CRC_MISMATCH = 20643;
inline constexpr int ERR_ZIP_UNEXPECTED_TAG = 20644;
inline constexpr int ERR_ZIP_PAYLOAD_READ = 20645;
inline constexpr int ERR_ZIP_SIZE_UNREADABLE = 20646;
inline constexpr int ERR_ZIP_TAG_UNREADABLE = 20647;
inline constexpr int ERR_ZIP_PATH_SIZE_MISMATCH = 20648;
inline constexpr int ERR_ZIP_PEEK = 20649;
inline constexpr int ERR_ZIP_APLY_STEP = 20651;
inline constexpr int ERR_ZIP_CHUNK_HEADER = 20652;
inline constexpr int ERR_ZIP_APLY_OPTION2_SLOT = 20653;
inline constexpr int ERR_ZIP_END_OF_FILE = 20654;
inline constexpr int ERR_ZIP_BAD_VERSION = 20696;
inline constexpr int ERR_ZIP_APFS_SLOT = 20702;
// The step and slot codes keep no fixed distance or order: FHDR has 20630 and 20631, APFS 20703
// and 20702, ADIR 20704 and 20707. Neither can be worked out from the other.
inline constexpr int ERR_ZIP_APFS_STEP = 20703;
inline constexpr int ERR_ZIP_ADIR_STEP = 20704;
inline constexpr int ERR_ZIP_DELD_STEP = 20705;
inline constexpr int ERR_ZIP_PATH_TOO_LONG = 20706;
inline constexpr int ERR_ZIP_ADIR_SLOT = 20707;
inline constexpr int ERR_ZIP_DELD_SLOT = 20708;
inline constexpr int ERR_ZIP_FHDR_TOO_LARGE = 20712;
inline constexpr int ERR_ZIP_COPY_SHORT_READ = 20717;
inline constexpr int ERR_ZIP_COPY_SHORT_WRITE = 20718;
inline constexpr int ERR_ZIP_UNKNOWN_COMMAND = 20801;
// The command codes do not follow the alphabet: D is 20814, A is 20819 after X, and T and E stand
// apart at 20835 and 20836. Choose them by name, not by arithmetic on the letter.
inline constexpr int ERR_ZIP_COMMAND_D = 20814;
inline constexpr int ERR_ZIP_COMMAND_F = 20815;
inline constexpr int ERR_ZIP_COMMAND_H = 20816;
inline constexpr int ERR_ZIP_COMMAND_I = 20817;
inline constexpr int ERR_ZIP_COMMAND_X = 20818;
inline constexpr int ERR_ZIP_COMMAND_A = 20819;
inline constexpr int ERR_ZIP_COMMAND_T = 20835;
inline constexpr int ERR_ZIP_COMMAND_E = 20836;
// A requested stop has a nonzero code like the failures around it, so code that treats the two
// differently has to compare with this value.
inline constexpr int ERR_ZIP_STOP_REQUESTED = 20876;
inline constexpr int ERR_ZIP_DELETE_FAILED = 20877;
inline constexpr int ERR_ZIP_SIZE_FIELD = 20878;
inline constexpr int ERR_ZIP_EOF_NOT_AT_END = 20879;
inline constexpr int ERR_ZIP_WINDOW_ALLOC = 20885;
inline constexpr int ERR_ZIP_KEEP_COMMAND = 20887;
inline constexpr int ERR_ZIP_COMMAND_ALLOC = 20889;
inline constexpr int ERR_ZIP_COMMAND_SIZE = 20943;

// data files
inline constexpr int ERR_ARC_ADD_NOT_OPEN = 20823;
inline constexpr int ERR_ARC_SEEK = 20830;
inline constexpr int ERR_ARC_SHORT_WRITE = 20831;
inline constexpr int ERR_ARC_EXPAND_NOT_OPEN = 20837;
// The numbers on either side, 20838 and 20840, are taken too; they are declared at the end of this
// group, out of numeric order.
inline constexpr int ERR_ARC_EXPAND_SIZE = 20839;
inline constexpr int ERR_ARC_CLEAR_NOT_OPEN = 20922;
inline constexpr int ERR_ARC_HEADER_NOT_OPEN = 20927;
inline constexpr int ERR_ARC_HEADER_SIZE = 20928;
inline constexpr int ERR_ARC_HEADER_KIND = 20929;
// A command whose blocks are out of range or whose data does not cover them.
inline constexpr int ERR_ARC_BAD_COMMAND = 20838;
// A zero fill or an expansion would lengthen a data file by more than its volume has free.
inline constexpr int ERR_ARC_NO_ROOM = 20840;

// game file operations
inline constexpr int ERR_FILEOP_OPEN = 20866;
// This group runs without a gap from 20866 to 20874, directly after the list codes. Only 20875 is
// free before the reader's codes resume at 20876.
inline constexpr int ERR_FILEOP_NOT_FOLDER = 20867;
inline constexpr int ERR_FILEOP_REMOVE = 20868;
inline constexpr int ERR_FILEOP_NO_MEMORY = 20869;
inline constexpr int ERR_FILEOP_FILE_OBJECT = 20870;
inline constexpr int ERR_FILEOP_PATH_OBJECT = 20871;
inline constexpr int ERR_FILEOP_DELETE = 20872;
// The content's blocks do not decode, or a path leaves the game folder.
inline constexpr int ERR_FILEOP_BAD_CONTENT = 20873;
inline constexpr int ERR_FILEOP_BAD_PATH = 20874;

// applier
inline constexpr int ERR_APPLY_EMPTY_PATCH = 20549;
// Most of the applier's codes lie between 20549 and 20622, but its last two, 20890 and 25007, are
// far outside that span.
inline constexpr int ERR_APPLY_HEADER_REFUSED = 20550;
inline constexpr int ERR_APPLY_CLUSTER_SIZE = 20555;
inline constexpr int ERR_APPLY_FREE_SPACE = 20556;
inline constexpr int ERR_APPLY_NOT_ENOUGH_SPACE = 20557;
inline constexpr int ERR_APPLY_MEASURE_FAILED = 20558;
inline constexpr int ERR_APPLY_SPACE_REFUSED = 20559;
inline constexpr int ERR_APPLY_DATABASE_FILES = 20560;
inline constexpr int ERR_APPLY_NO_TARGET = 20621;
inline constexpr int ERR_APPLY_NO_PATCH = 20622;
inline constexpr int ERR_APPLY_DATA_FILE_OPEN = 20890;
inline constexpr int ERR_APPLY_REPOSITORY_MISMATCH = 25007;

// installer threads
inline constexpr int ERR_INSTALL_FAILED = 24520;
inline constexpr int ERR_INSTALL_BUSY = 24521;
inline constexpr int ERR_INSTALL_RTPATCH = 24522;
inline constexpr int ERR_INSTALL_NOT_STARTED = 24523;
inline constexpr int ERR_INSTALL_OPEN_ITEMS = 24524;
// Kept apart from ERR_INSTALL_FAILED so that a cancelled run can be told from a failed one by its
// code.
inline constexpr int ERR_INSTALL_CANCELLED = 24525;
inline constexpr int ERR_INSTALL_FILE_DONE_REFUSED = 24526;

// file check
inline constexpr int ERR_CHECK_REGION_HASH = 20759;
inline constexpr int ERR_CHECK_NO_EXTENSION = 20760;
inline constexpr int ERR_CHECK_NOT_ARCPACK = 20761;
inline constexpr int ERR_CHECK_OPEN = 20762;
// The file check's codes are not in the order of the work: regions are hashed after the header
// blocks, yet ERR_CHECK_REGION_HASH is the lowest. A smaller number does not mean an earlier
// failure.
inline constexpr int ERR_CHECK_DATA_SIZE = 20763;
inline constexpr int ERR_CHECK_FIRST_BLOCK_SHORT = 20764;
inline constexpr int ERR_CHECK_FIRST_BLOCK_HASH = 20765;
// A block that is too short and one with the wrong hash have separate codes for the first and
// index blocks; the data block has only a hash code in this group.
inline constexpr int ERR_CHECK_INDEX_BLOCK_SHORT = 20766;
inline constexpr int ERR_CHECK_INDEX_BLOCK_HASH = 20767;
inline constexpr int ERR_CHECK_DATA_BLOCK_HASH = 20768;
// The list codes fill 20852 to 20865 and meet the file operations at 20866, so the run can't grow
// upwards.
inline constexpr int ERR_LIST_HEADER_FLAG = 20852;
inline constexpr int ERR_LIST_FILE_HASH = 20853;
inline constexpr int ERR_LIST_FILE_SIZE = 20854;
// An entry whose size or name is not usable (no NUL within the name, an absolute or escaping name).
inline constexpr int ERR_LIST_BAD_ENTRY = 20855;
inline constexpr int ERR_LIST_OPEN = 20856;
inline constexpr int ERR_LIST_HEADER_SHORT = 20857;
inline constexpr int ERR_LIST_SEEK = 20858;
inline constexpr int ERR_LIST_ENTRY_SHORT = 20859;
inline constexpr int ERR_LIST_EMPTY_FILE_OPEN = 20860;
inline constexpr int ERR_LIST_EMPTY_FILE_NOT_EMPTY = 20861;
inline constexpr int ERR_LIST_FILE_OPEN = 20862;
inline constexpr int ERR_LIST_FILE_READ_OPEN = 20863;
inline constexpr int ERR_LIST_FILE_SHORT = 20864;
inline constexpr int ERR_LIST_FILE_MISSING = 20865;

}  // namespace orvyn::patch
