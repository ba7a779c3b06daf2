// Tokens, login, registration and the customer's own details.
#include <algorithm>

#include "Api.h"
#include "Passwords.h"
#include "Records.h"

namespace catalog_demo {

namespace {

// Issues bearer tokens and lets a client sign a customer in, create a customer and change their
// details. A caller first gets a token pair from Token, the one route here that needs no bearer
// token, and sends the access token with the other three calls. Login ties the customer to that
// token in the shared session store, and UserUpdate relies on this tie. Register signs nobody in,
// so a login has to follow it. Missing fields end a request with an ApiError, while a wrong
// password or a refused detail comes back as an ordinary JSON answer with its own status member.
json Token(Service& service, ApiContext& ctx) {
    const std::string& grant = ctx.Need("grant_type");
    // 0 stands for nobody signed in. The client_credentials grant keeps it, while a refresh
    // carries over the customer of the old session, so a signed-in customer stays signed in.
    int customer = 0;
    if (grant == "client_credentials") {
        const std::string& client = ctx.Need("client_id");
        const auto& known = service.options.clientIds;
        if (std::find(known.begin(), known.end(), client) == known.end())
            throw ApiError{401, "invalid_client"};
    } else if (grant == "refresh_token") {
        // The test below asks whether there is a result, not whether it is non-zero: a session
        // with customer 0 can be refreshed too.
        auto redeemed = service.sessions.Redeem(ctx.Need("refresh_token"));
        if (!redeemed) throw ApiError{400, "invalid_grant"};
        customer = *redeemed;
    } else {
        throw ApiError{400, "unsupported_grant_type"};
    }
    // Sessions are counted per requesting address: one client cannot fill the store.
    const SessionStore::Tokens t = service.sessions.Issue(ctx.request.clientAddress, customer);
    // The lifetime is in seconds and comes from the same option that the Service constructor hands
    // to the session store, so the two agree.
    return {{"access_token", t.access},
            {"token_type", "bearer"},
            {"expires_in", service.options.accessTokenSeconds},
            {"refresh_token", t.refresh}};
}

json Login(Service& service, ApiContext& ctx) {
    const std::string& name = ctx.Need("LoginName");
    const std::string& password = ctx.Need("LoginPwd");
    auto db = service.pool->Acquire();
    auto& q = db->Prepare(
        "SELECT id, pwd_hash, name, email, view_guide, view_range, login_name, phone, "
        "f_products, f_category, "
        "f_colour, f_trend, sex FROM customer WHERE login_name = ?");
    q.Bind(1, name);
    // Shared by the unknown name and the wrong password, so both get the same answer. The status
    // is text here, unlike the number that Envelope writes.
    json failed = {{"ServiceName", "login"},
                   {"ResponseStatus", "401"},
                   {"ResponseStatusText", "Unauthorized"},
                   {"ResponseMessage", "用户名或密码错误 / Wrong user name or password"}};
    if (!q.Step()) {
        // Same work as for a known name, so the answer time does not tell which names exist.
        std::call_once(service.dummyHashOnce,
                       [&service] { service.dummyHash = HashPassword("not a password"); });
        // By now the dummy hash exists: call_once lets one thread compute it while others wait.
        // The result is dropped because this path must fail even if the password matches the dummy
        // text.
        VerifyPassword(service.dummyHash, password);
        return failed;
    }
    if (!VerifyPassword(q.Text(1), password)) return failed;
    const int id = q.Int(0);
    // The column numbers follow the order of the SELECT above, so a column added in its middle
    // shifts them all. The id goes out as text and the two view flags as booleans.
    json data = {{"CustomerID", std::to_string(id)}, {"CustomerName", TextOrNull(q, 2)},
                 {"Email", TextOrNull(q, 3)},        {"Viewguideprice", q.Int(4) != 0},
                 {"Viewpricerange", q.Int(5) != 0},  {"Account", q.Text(6)},
                 {"PhoneNumber", TextOrNull(q, 7)},  {"Filterproducts", q.Text(8)},
                 {"Filtercategory", q.Text(9)},      {"Filtercolouratla", q.Text(10)},
                 {"Filtertrend", q.Text(11)},        {"Sex", q.Int(12)}};
    // Reached only after the password has matched. Later requests with this token then act for
    // this customer.
    service.sessions.Bind(ctx.token, id);
    return {{"ServiceName", "login"},
            {"ResponseStatus", "200"},
            {"ResponseStatusText", "OK"},
            {"ResponseMessage", "登录成功"},
            {"data", data}};
}

// Checks of the customer details; an empty text is a valid answer for e-mail and phone.
std::string CheckDetails(const std::string& password, int sex, const std::string& email,
                         const std::string& phone) {
    // The first failed check decides the message, and an empty result means that all passed.
    // Callers test just for that.
    if (password.size() < 6 || password.size() > 64)
        return "密码长度须为 6 至 64 个字符 / The password needs 6 to 64 characters";
    if (sex != 0 && sex != 1) return "性别无效 / Invalid sex code";
    if (!email.empty()) {
        const size_t at = email.find('@');
        const bool ok = email.size() <= 100 && at != std::string::npos && at > 0 &&
                        email.find('@', at + 1) == std::string::npos &&
                        email.find('.', at) != std::string::npos && email.back() != '.' &&
                        email.find_first_of(" \t\r\n<>\"") == std::string::npos;
        if (!ok) return "邮箱格式无效 / Invalid e-mail address";
    }
    if (!phone.empty()) {
        // For example "+86 10-1234" passes with 11 characters from the allowed set, while "1234"
        // is too short.
        const bool ok = phone.size() >= 5 && phone.size() <= 20 &&
                        phone.find_first_not_of("0123456789+- ") == std::string::npos;
        if (!ok) return "电话号码无效 / Invalid phone number";
    }
    return {};
}

json Register(Service& service, ApiContext& ctx) {
    const std::string& login = ctx.Need("LoginName");
    const std::string& password = ctx.Need("Password");
    const std::string& name = ctx.Need("CustomerName");
    const int sex = ctx.NeedInt("Sex");
    const int company = ctx.NeedInt("CompanyId");
    const std::string& email = ctx.Need("Email");
    const std::string& phone = ctx.Need("PhoneNumber");
    // Builds the success answer at the end as well, so every answer returned here has the same
    // shape.
    auto refuse = [](int status, const std::string& message) {
        return Envelope("UserRegistration", status, message);
    };
    // Only ASCII characters pass the set, so bytes and characters count the same: li.wei-2 is
    // accepted with 8, ab is too short.
    const bool loginOk =
        login.size() >= 3 && login.size() <= 32 &&
        login.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-@") ==
            std::string::npos;
    if (!loginOk)
        return refuse(400,
                      "登录名须为 3 至 32 个字母、数字或 _.-@ / The login name needs 3 to 32 "
                      "letters, digits or _.-@");
    // The limit counts bytes: a Chinese name in UTF-8, at three bytes a character, may have up to
    // 21 characters.
    if (name.empty() || name.size() > 64 || name.find_first_of("\r\n\t<>") != std::string::npos)
        return refuse(400, "姓名无效 / Invalid customer name");
    const std::string problem = CheckDetails(password, sex, email, phone);
    if (!problem.empty()) return refuse(400, problem);
    auto db = service.pool->Acquire();
    auto& c = db->Prepare("SELECT view_guide, view_range FROM company WHERE id = ?");
    c.Bind(1, company);
    if (!c.Step()) return refuse(400, "公司不存在 / Unknown company");
    // The new customer gets a copy of the company's two view flags. They must be read before the
    // Reset, which gives up the current row.
    const int guide = c.Int(0), range = c.Int(1);
    c.Reset();
    const std::string hash = HashPassword(password);
    // The database decides whether the name is free within the insert itself, so two registrations
    // of one name at the same moment cannot both succeed. A SELECT beforehand would leave a gap
    // between check and insert.
    auto& ins = db->Prepare(
        "INSERT INTO "
        "customer(login_name,pwd_hash,name,email,phone,sex,company_id,view_guide,view_range) "
        "VALUES(?,?,?,?,?,?,?,?,?) ON CONFLICT(login_name) DO NOTHING");
    ins.Bind(1, login).Bind(2, hash).Bind(3, name).Bind(4, email).Bind(5, phone).Bind(6, sex).Bind(
        7, company);
    ins.Bind(8, guide).Bind(9, range);
    ins.Run();
    // No changed row means that the conflict clause skipped the insert. The count belongs to this
    // connection's last write, so nothing else may run in between.
    if (db->Changes() == 0) return refuse(409, "登录名已被使用 / The login name is taken");
    return refuse(200, "注册成功 / Registered");
}

json UserUpdate(Service& service, ApiContext& ctx) {
    const std::string& login = ctx.Need("LoginName");
    const std::string& password = ctx.Need("Password");
    const int sex = ctx.NeedInt("Sex");
    const std::string& email = ctx.Need("Email");
    const std::string& phone = ctx.Need("PhoneNumber");
    // Read after the other fields, so a missing field is answered with 400 before a wrong customer
    // with 403.
    const int id = ctx.RequireCustomer("CustomerID");
    auto db = service.pool->Acquire();
    auto& q = db->Prepare("SELECT login_name FROM customer WHERE id = ?");
    q.Bind(1, id);
    // The login name must belong to the customer of the token, as a second check beside the id. A
    // customer whose row is gone is refused the same way.
    if (!q.Step() || q.Text(0) != login)
        throw ApiError{403, "LoginName is not the signed-in customer"};
    q.Reset();
    const std::string problem = CheckDetails(password, sex, email, phone);
    if (!problem.empty()) return Envelope("UserUpdate", 400, problem);
    auto& u =
        db->Prepare("UPDATE customer SET pwd_hash = ?, sex = ?, email = ?, phone = ? WHERE id = ?");
    // All four columns are overwritten. An empty e-mail or phone therefore clears the stored one,
    // and the password has to be sent even when it stays the same.
    u.Bind(1, HashPassword(password)).Bind(2, sex).Bind(3, email).Bind(4, phone).Bind(5, id);
    u.Run();
    return Envelope("UserUpdate", 200, "修改成功 / Updated");
}

}  // namespace

void AddAccountEndpoints(Routes& routes, Service& service) {
    // Each handler keeps a reference to the service, so the service must outlive the routing
    // table. The function pointer is copied, because it is a local of this call.
    auto add = [&](const char* method, const char* name, bool auth,
                   json (*f)(Service&, ApiContext&)) {
        routes["/api/service/" + std::string(name)] =
            Route{method, auth, [&service, f](ApiContext& c) { return f(service, c); }};
    };
    // Login needs a token although nobody is signed in yet, because that token is the one it binds
    // to the customer.
    add("POST", "token", false, Token);
    add("POST", "login", true, Login);
    add("POST", "UserRegistration", true, Register);
    add("POST", "UserUpdate", true, UserUpdate);
}

}  // namespace catalog_demo
