# Runs after every test of the game executable: none of them may have written the data folder a player's
# would be in (their home is a trap). The folder is removed, so the next run starts clean.
#   cmake -DFOLDER=<the trapped player's data folder> -P PlayersDataCheck.cmake
if(EXISTS ${FOLDER})
  file(GLOB_RECURSE written RELATIVE ${FOLDER} ${FOLDER}/*)
  file(REMOVE_RECURSE ${FOLDER})
  message(FATAL_ERROR "a test wrote the player's data folder ${FOLDER}: ${written}")
endif()
