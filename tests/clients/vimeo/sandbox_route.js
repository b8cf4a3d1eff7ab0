// sandbox_route.js - preloaded into Node: TLS connections to the hosts ONLINEUPLOAD_CONNECT_TO
// names go to the sandbox's listener instead, with the host kept as the name the certificate
// is checked against (the sandbox's CA comes from NODE_EXTRA_CA_CERTS).
'use strict'
const tls = require('tls')

const routes = new Map()
for (const entry of (process.env.ONLINEUPLOAD_CONNECT_TO || '').split(',')) {
  const [host, port, toHost, toPort] = entry.split(':')
  if (port === '443' && toHost && toPort) routes.set(host, { host: toHost, port: Number(toPort) })
}

const connect = tls.connect
tls.connect = function (options, ...rest) {
  if (options && typeof options === 'object' && routes.has(options.host)) {
    const to = routes.get(options.host)
    options = Object.assign({}, options, {
      servername: options.servername || options.host,
      host: to.host,
      port: to.port
    })
  }
  return connect.call(this, options, ...rest)
}
