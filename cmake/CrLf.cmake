# cmake -DIN=file -DOUT=file -P CrLf.cmake: a text file with CRLF line ends,
# which Windows editors expect.
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
