// The login service as the npm package "soap" serves it from our WSDL's SOAP 1.2 binding.
// Usage: node login-service.js <CheckUserLogin.wsdl>
// Prints "listening <port>" once it accepts requests on 127.0.0.1, then one line of JSON with
// the arguments of each request it handles.
'use strict';

const fs = require('fs');
const http = require('http');
const soap = require('soap');

// Both ports share one address, and the package dispatches on the address to the first port it
// finds: the service it serves keeps only the SOAP 1.2 port.
const wsdl = fs.readFileSync(process.argv[2], 'utf8')
    .replace(/<wsdl:port name="CheckUserLoginSoap" [\s\S]*?<\/wsdl:port>/, '');

function checkUserRegisterCode(args) {
    process.stdout.write(JSON.stringify(args) + '\n');
    if (args.strLoginId === 'demo' && args.strPwd === 'pw&<>"')
        return { CheckUserRegisterCodeResult: 'http://portal.example.com/home?id=7&ver=1' };
    return { CheckUserRegisterCodeResult: '0' };
}

const services = {
    CheckUserLogin: {
        CheckUserLoginSoap12: { CheckUserRegisterCode: checkUserRegisterCode },
    },
};

const server = http.createServer((request, response) => {
    response.statusCode = 404;
    response.end();
});
server.listen(0, '127.0.0.1', () => {
    soap.listen(server, {
        path: '/Services/CheckUserLogin.asmx',
        services,
        xml: wsdl,
        // The package answers in SOAP 1.1 envelopes unless told that the service speaks 1.2.
        forceSoap12Headers: true,
        callback: () => process.stdout.write('listening ' + server.address().port + '\n'),
    });
});
