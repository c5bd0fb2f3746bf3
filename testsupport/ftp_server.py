#!/usr/bin/python3
# The test FTP peer: one user with a root folder on 127.0.0.1, with TLS
# required on control and data ("tls"), or plain FTP only ("plain").
# Arguments: root port mode user password certfile keyfile.
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

root, port, mode, user, password, certfile, keyfile = sys.argv[1:8]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmw")


class EarlyTlsDTPHandler(TLS_DTPHandler):
    # libcurl starts the data connection's TLS handshake as soon as it has
    # connected, before it sends STOR; the stock handler reads nothing until
    # the transfer command and the handshake stalls.
    def readable(self):
        return self._ssl_accepting or super().readable()


if mode == "tls":
    handler = TLS_FTPHandler
    handler.dtp_handler = EarlyTlsDTPHandler
    handler.certfile = certfile
    handler.keyfile = keyfile
    handler.tls_control_required = True
    handler.tls_data_required = True
else:
    handler = FTPHandler
handler.authorizer = authorizer
handler.encoding = "utf-8"
server = FTPServer(("127.0.0.1", int(port)), handler)
server.serve_forever()
